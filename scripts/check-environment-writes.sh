#!/usr/bin/env bash
# Fails, naming the object file, its source and the symbol, when the program or a test changes the
# process environment. glibc's setenv is not safe while another thread reads the environment, and a
# test has threads running (the pool, the store's worker, a fake store): tests set variables in the
# overlay the program reads them through (src/models/Environment.h, test::ScopedEnv).
#
# It reads what the compiler made, not how the source spells a call: the undefined symbols of every
# object file of src and tests in the build folder, demangled, for setenv, unsetenv, putenv, clearenv,
# Qt's qputenv and qunsetenv, and the environ array, which only Environment reads (to hand the
# environment to a child). The one object allowed to write is the Qt tests' main, which sets the folders
# Qt itself reads before the application object starts any thread.
#
#   scripts/check-environment-writes.sh [build folder]    (default: $KORVANE_BUILD_DIR, else build)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build="${1:-${KORVANE_BUILD_DIR:-build}}"
writers='^(setenv|unsetenv|putenv|clearenv|qputenv|qunsetenv)(\(.*)?$'
environment_array='^(environ|__environ|_environ)$'
allowed_writer='/tests/CMakeFiles/[^/]+\.dir/support/QtTestMain\.cpp\.o$'
allowed_reader='/src/CMakeFiles/[^/]+\.dir/models/Environment\.cpp\.o$'

folders=()
for folder in "$build/src" "$build/tests"; do
    if [ -d "$folder" ]; then
        folders+=("$folder")
    fi
done
objects="$(mktemp)"
trap 'rm -f "$objects"' EXIT
if [ ${#folders[@]} -gt 0 ]; then
    find "${folders[@]}" -path '*/CMakeFiles/*' -name '*.o' -print0 >"$objects"
fi
if [ ! -s "$objects" ]; then
    echo "check-environment-writes: no object files of src and tests in $build; build first" \
        "(./test.sh, or cmake --build with -DKORVANE_BUILD_TESTS=ON) or name the build folder" >&2
    exit 1
fi
count="$(tr -cd '\0' <"$objects" | wc -c)"

# The source an object was compiled from: build/src/CMakeFiles/korvane_models.dir/models/Date.cpp.o is
# src/models/Date.cpp.
source_of() {
    local relative="${1#"$build"/}"
    relative="$(sed -E 's#CMakeFiles/[^/]+\.dir/##; s#\.o$##' <<<"$relative")"
    echo "$relative"
}

if ! command -v nm >/dev/null; then
    echo "check-environment-writes: nm (binutils) is needed to read the object files" >&2
    exit 1
fi
found=0
reader_seen=0
while IFS= read -r line; do
    object="${line%%:*}"
    symbol="$(sed -E 's/^[^:]*:[[:space:]]*U[[:space:]]+//' <<<"$line")"
    if [[ "$symbol" =~ $writers ]] && ! [[ "$object" =~ $allowed_writer ]]; then
        echo "check-environment-writes: $(source_of "$object") ($object) calls $symbol" >&2
        found=1
    elif [[ "$symbol" =~ $environment_array ]]; then
        if [[ "$object" =~ $allowed_reader ]]; then
            reader_seen=1
        else
            echo "check-environment-writes: $(source_of "$object") ($object) uses $symbol," \
                "which only models/Environment.cpp reads" >&2
            found=1
        fi
    fi
done < <(xargs -0 nm -A -u -C <"$objects" |
    grep -E '[[:space:]]U[[:space:]]+((setenv|unsetenv|putenv|clearenv|qputenv|qunsetenv)(\(.*)?|_{0,2}environ)$' || true)

if [ "$reader_seen" -eq 0 ]; then
    echo "check-environment-writes: no reference to environ found in models/Environment.cpp's object in $build:" \
        "the symbols were not read, or the build is incomplete" >&2
    exit 1
fi
if [ "$found" -ne 0 ]; then
    echo "check-environment-writes: the objects above change the process environment; set the variable" \
        "with test::ScopedEnv (or Environment::overrideValue) instead, and read it with Environment::value" >&2
    exit 1
fi
echo "check-environment-writes: the $count object files of src and tests in $build leave the process environment alone"
