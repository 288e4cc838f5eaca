#!/usr/bin/env bash
# Fails, naming the lines, when a file includes a header of a layer that comes after its own. The four
# layers of the command line each use only those before them (models, platform, then services and cli),
# and none uses the window application. The window application's layers point one way: views use
# components and app, components use app, and app (the services) uses neither; only the composition
# root that builds the main window includes views.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

composition_root=src/app/KorvaneApp.cpp
failed=0

# forbid <checked file or folder> <folders under src that it must not include>...
forbid() {
    local checked="$1"
    shift
    if [ ! -e "$checked" ]; then
        echo "check-layers: $checked is missing" >&2
        failed=1
        return
    fi
    local alternatives named
    alternatives="$(
        IFS='|'
        echo "$*"
    )"
    named="$(printf 'src/%s, ' "$@")"
    local pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($alternatives)/"
    if grep -rnHE --include='*.cpp' --include='*.h' "$pattern" "$checked" | grep -v "^${composition_root//./\\.}:"; then
        echo "check-layers: the lines above, in $checked, include one of ${named%, }, which come after it" >&2
        failed=1
    fi
}

forbid src/models platform services cli app components views
forbid src/platform services cli app components views
forbid src/services cli app components views
forbid src/cli app components views
forbid src/main.cpp app components views
forbid src/app components views
forbid src/components views

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-layers: every layer includes only itself and the layers before it"
