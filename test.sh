#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
korvane_install_dependencies
korvane_build_tests
ctest --test-dir "$KORVANE_BUILD_DIR" --output-on-failure --parallel "$(nproc)" "$@"
