#!/usr/bin/env bash
# Runs a command on a display of its own with a window manager, where window frames, placement,
# stacking and activation behave as on a desktop: a virtual X server (Xvfb), openbox on it, then the
# command with DISPLAY and QT_QPA_PLATFORM=xcb. Both are ended when the command ends, whose exit code
# is passed on; 77 (skipped) when Xvfb, openbox, xdpyinfo or xprop is missing.
# --frames picks the frames openbox draws: "standard" (its own theme), "none" (windows without title
# bar or border, as on a frameless or tiling desktop) or "tall" (a title bar of a large font, taller
# than most desktops draw); tests/support/openbox holds them. With --manager-later, openbox starts
# only when the command creates the file that KORVANE_TEST_WINDOW_MANAGER_REQUEST names, so that the
# command can show a window before any window manager frames it. With --tray, a system tray (trayer,
# at the screen's top right) runs beside openbox, where tray icons are embedded as on a desktop's panel.
#
# A loaded machine may start the server or openbox slowly, or not at all: each waits until it
# answers, with room to spare, and a start that fails is tried again on another display, each try
# with logs of its own, which a run that fails in the end shows.
#
#   tests/support/with-window-manager.sh [--screen WIDTHxHEIGHT] [--frames standard|none|tall] [--manager-later]
#                                        [--tray] COMMAND [ARGUMENTS...]
set -euo pipefail

screen=1440x900
frames=standard
later=false
tray=false
while [ $# -gt 0 ]; do
    case "$1" in
    --screen) screen="$2" && shift ;;
    --frames) frames="$2" && shift ;;
    --manager-later) later=true ;;
    --tray) tray=true ;;
    *) break ;;
    esac
    shift
done
readonly kTries=3
# For each of the server and openbox, on each try.
readonly kStartSeconds=40

if [ "$later" = true ] && [ "$tray" = true ]; then
    echo "--tray needs openbox from the start: it does not go with --manager-later" >&2
    exit 2
fi
tools=(Xvfb openbox xdpyinfo xprop xwininfo)
if [ "$tray" = true ]; then
    tools+=(trayer)
fi
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (Debian packages xvfb, openbox, x11-utils, trayer): skipped" >&2
        exit 77
    fi
done

scratch="$(mktemp -d)"
server=""
waiter=""
panel=""
finish() {
    # The one that waits to start openbox first, so that it starts none after this.
    stop "$waiter"
    local manager=""
    if [ -f "$scratch/manager.pid" ]; then
        manager="$(cat "$scratch/manager.pid")"
    fi
    stop "$manager"
    stop "$panel"
    stop "$server"
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}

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

# What went wrong in the last try, and the logs of every try so far.
why=""
report() {
    local try="$1"
    echo "try $try of $kTries on $DISPLAY: $why" >>"$scratch/tries.log"
    for log in "$scratch/server-$try.log" "$scratch/manager-$try.log" "$scratch/tray-$try.log"; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log"):" >>"$scratch/tries.log"
            cat "$log" >>"$scratch/tries.log"
        elif [ -f "$log" ]; then
            echo "--- $(basename "$log"): empty" >>"$scratch/tries.log"
        fi
    done
}

# Starts the server on a display number of its own choosing, and waits until it answers. Xvfb's
# -displayfd alone would try each number from 0 up, and where a server already runs it takes that
# server's socket away for a moment, so that a client of it finds no server there: a number drawn at
# random out of a wide range is all but never another's, and Xvfb refuses one that is, by its lock.
start_server() {
    local try="$1" log="$scratch/server-$1.log"
    export DISPLAY=":$((1000 + RANDOM % 30000))"
    rm -f "$scratch/display"
    mkfifo "$scratch/display"
    exec 4<>"$scratch/display"
    Xvfb "$DISPLAY" -displayfd 4 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$log" 2>&1 &
    server=$!
    local deadline=$((SECONDS + kStartSeconds)) number=""
    until read -r -t 1 -u 4 number; do
        if ! kill -0 "$server" 2>/dev/null; then
            why="Xvfb ended before it took connections"
            exec 4<&-
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            why="Xvfb took no connections within $kStartSeconds s"
            exec 4<&-
            return 1
        fi
    done
    exec 4<&-
    until timeout 10 xdpyinfo >/dev/null 2>&1; do
        if ! kill -0 "$server" 2>/dev/null; then
            why="Xvfb ended before it answered"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            why="Xvfb did not answer within $kStartSeconds s"
            return 1
        fi
        sleep 0.1
    done
}

# Whether openbox manages the screen: it owns the window-manager selection, and the window it names
# on the root window, which it sets once it does, is its own.
manages_screen() {
    local check
    check="$(timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" || return 1
    check="${check##*window id # }"
    [ -n "$check" ] && timeout 10 xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}

# Starts openbox and waits until it manages the screen; its process id goes to manager.pid.
start_manager() {
    local try="$1"
    XDG_CONFIG_HOME="$scratch" openbox --sm-disable >"$scratch/manager-$try.log" 2>&1 &
    local manager=$!
    echo "$manager" >"$scratch/manager.pid"
    local deadline=$((SECONDS + kStartSeconds))
    until manages_screen; do
        if ! kill -0 "$manager" 2>/dev/null; then
            why="openbox ended before it managed the screen"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            why="openbox did not manage the screen within $kStartSeconds s"
            stop "$manager"
            return 1
        fi
        sleep 0.1
    done
}

# Starts trayer and waits until openbox manages its panel, by then the tray's selection is trayer's.
start_tray() {
    local try="$1"
    trayer --edge top --align right --widthtype pixel --width 160 --height 24 --SetDockType true \
        --SetPartialStrut true >"$scratch/tray-$try.log" 2>&1 &
    panel=$!
    local deadline=$((SECONDS + kStartSeconds))
    until timeout 10 xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; do
        if ! kill -0 "$panel" 2>/dev/null; then
            why="trayer ended before its panel was shown"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            why="trayer showed no panel within $kStartSeconds s"
            stop "$panel"
            return 1
        fi
        sleep 0.1
    done
}

fail() {
    echo "The desktop did not start in $kTries tries:" >&2
    cat "$scratch/tries.log" >&2
    exit 1
}

started=false
for try in $(seq 1 "$kTries"); do
    if ! start_server "$try"; then
        report "$try"
        stop "$server"
        continue
    fi
    if [ "$later" = true ] || { start_manager "$try" && { [ "$tray" = false ] || start_tray "$try"; }; }; then
        started=true
        break
    fi
    report "$try"
    stop "$(cat "$scratch/manager.pid" 2>/dev/null)"
    stop "$server"
done
[ "$started" = true ] || fail

if [ "$later" = true ]; then
    # The display is the command's now: openbox is tried again on it, not on another.
    export KORVANE_TEST_WINDOW_MANAGER_REQUEST="$scratch/start-window-manager"
    (
        until [ -e "$KORVANE_TEST_WINDOW_MANAGER_REQUEST" ]; do
            sleep 0.05
        done
        for try in $(seq 1 "$kTries"); do
            if start_manager "later-$try"; then
                exit 0
            fi
            report "later-$try"
        done
        echo "openbox did not start in $kTries tries:" >&2
        cat "$scratch/tries.log" >&2
        exit 1
    ) &
    waiter=$!
fi

export QT_QPA_PLATFORM=xcb
if [ "$tray" = true ]; then
    export KORVANE_TEST_TRAY=1
fi
status=0
"$@" || status=$?
exit "$status"
