#!/usr/bin/env bash
# Takes a picture of every screen of the window application: builds the tour, starts it under a
# virtual display (Xvfb) against the fake store with a small fixture library, in temporary XDG
# folders, and writes one PNG per stop into the folder it prints. The stops are listed by screen
# family in tests/tour/*Stops.cpp, in the order tests/tour/TourStops.cpp takes them.
#
#   scripts/screenshot-tour.sh [OUTPUT_FOLDER] [--dark]
#   KORVANE_TOUR_LANG=de_DE.UTF-8 LC_MONETARY=en_US.UTF-8 scripts/screenshot-tour.sh [OUTPUT_FOLDER]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

output="${1:-$KORVANE_ROOT/screenshots}"
shift || true

KORVANE_PACKAGES+=(xvfb xauth)
korvane_install_dependencies

cmake -S "$KORVANE_ROOT" -B "$KORVANE_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE="${KORVANE_BUILD_TYPE:-RelWithDebInfo}" -DKORVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$KORVANE_BUILD_DIR" --target korvane_screenshot_tour --parallel "$(nproc)" >&2

# The tour makes its own XDG folders too; these keep anything started around it off the real ones.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# Pictured in US English unless KORVANE_TOUR_LANG names another locale; LC_* variables pass through.
export XDG_RUNTIME_DIR="$scratch/runtime" LANG="${KORVANE_TOUR_LANG:-en_US.UTF-8}" TZ=UTC
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

rm -rf "$output"
mkdir -p "$output"
# The windows keep their size in device-independent pixels: at a screen scale (QT_SCALE_FACTOR) the
# virtual screen grows with it, so that each window is still pictured whole.
scale="${QT_SCALE_FACTOR:-1}"
width="$(awk -v s="$scale" 'BEGIN { printf "%d", 1280 * s }')"
height="$(awk -v s="$scale" 'BEGIN { printf "%d", 800 * s }')"
xvfb-run --auto-servernum --server-args="-screen 0 ${width}x${height}x24" \
    "$KORVANE_BUILD_DIR/tests/korvane_screenshot_tour" "$output" "$@"
echo "Screenshots: $output" >&2
