#!/usr/bin/env bash
# Installs what is missing, builds, and runs korvane with the given arguments.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
korvane_install_dependencies
korvane_build -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF >&2
exec "$KORVANE_BUILD_DIR/src/korvane" "$@"
