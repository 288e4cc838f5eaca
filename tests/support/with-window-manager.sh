#!/usr/bin/env bash
# Runs a command on a display of its own with a window manager, where window frames, placement,
# stacking and activation behave as on a desktop: a virtual X server (Xvfb) on the first free display
# number, openbox on it, then the command with DISPLAY and QT_QPA_PLATFORM=xcb. Both are ended when
# the command ends, whose exit code is passed on; 77 (skipped) when Xvfb, openbox or xprop is missing.
# --frames picks the frames openbox draws: "standard" (its own theme), "none" (windows without title
# bar or border, as on a frameless or tiling desktop) or "tall" (a title bar of a large font, taller
# than most desktops draw); tests/support/openbox holds them. With --manager-later, openbox starts
# only when the command creates the file that KORVANE_TEST_WINDOW_MANAGER_REQUEST names, so that the
# command can show a window before any window manager frames it.
#
#   tests/support/with-window-manager.sh [--screen WIDTHxHEIGHT] [--frames standard|none|tall] [--manager-later]
#                                        COMMAND [ARGUMENTS...]
set -euo pipefail

screen=1440x900
frames=standard
later=false
while [ $# -gt 0 ]; do
    case "$1" in
    --screen) screen="$2" && shift ;;
    --frames) frames="$2" && shift ;;
    --manager-later) later=true ;;
    *) break ;;
    esac
    shift
done
readonly kStartSeconds=20

for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (Debian packages xvfb, openbox, x11-utils): skipped" >&2
        exit 77
    fi
done

scratch="$(mktemp -d)"
server=""
manager=""
finish() {
    for process in $manager $server; do
        kill "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# Xvfb picks a free display number itself and writes it once it takes connections.
mkfifo "$scratch/display"
exec 4<>"$scratch/display"
Xvfb -displayfd 4 -screen 0 "${screen}x24" -nolisten tcp 2>"$scratch/server.log" &
server=$!
display=""
if ! read -r -t "$kStartSeconds" -u 4 display || [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
fi
exec 4<&-
export DISPLAY=":$display"

# Its own configuration folder: openbox takes the system's defaults, not the user's, and only the
# frames asked for differ from them (tests/support/openbox/frames-<kind>.xml). A test may change them
# while it runs: KORVANE_TEST_OPENBOX_CONFIG names the file openbox reads on `openbox --reconfigure`,
# KORVANE_TEST_OPENBOX_FRAMES the folder of the frames.
export KORVANE_TEST_OPENBOX_FRAMES
KORVANE_TEST_OPENBOX_FRAMES="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox"
export KORVANE_TEST_OPENBOX_CONFIG="$scratch/openbox/rc.xml"
mkdir -p "$scratch/openbox"
if [ "$frames" != standard ]; then
    if [ ! -f "$KORVANE_TEST_OPENBOX_FRAMES/frames-$frames.xml" ]; then
        echo "unknown frames: $frames (standard, none or tall)" >&2
        exit 2
    fi
    cp "$KORVANE_TEST_OPENBOX_FRAMES/frames-$frames.xml" "$KORVANE_TEST_OPENBOX_CONFIG"
fi
if [ "$later" = true ]; then
    export KORVANE_TEST_WINDOW_MANAGER_REQUEST="$scratch/start-window-manager"
    (
        until [ -e "$KORVANE_TEST_WINDOW_MANAGER_REQUEST" ]; do
            sleep 0.05
        done
        XDG_CONFIG_HOME="$scratch" exec openbox --sm-disable >"$scratch/manager.log" 2>&1
    ) &
    manager=$!
else
    XDG_CONFIG_HOME="$scratch" openbox --sm-disable >"$scratch/manager.log" 2>&1 &
    manager=$!
    deadline=$((SECONDS + kStartSeconds))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        if ! kill -0 "$manager" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox did not start on $DISPLAY:" >&2
            cat "$scratch/manager.log" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
