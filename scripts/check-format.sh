#!/usr/bin/env bash
# Fails, naming the places, when a C++ file under src, tests or bench is not as clang-format 14 and
# the repository's .clang-format would write it. Fix with `cmake --build build --target format`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (scripts/common.sh installs it)" >&2
    exit 1
fi
if ! "$format" --version | grep -q "version 14\."; then
    echo "check-format: $("$format" --version) is not clang-format 14, which the tree is formatted with" >&2
    exit 1
fi
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 "$format" --dry-run --Werror
echo "check-format: every file is formatted"
