#!/usr/bin/env bash
# End to end under Xvfb and openbox: Ctrl+M (Window > Minimize) minimises the window it is pressed in, in every
# window of the application: the Desktop Board, Settings and the main window, each while the others stay as
# they are. Whether a window is minimised is read from the window manager (WM_STATE Iconic). Needs Xvfb,
# openbox, xdotool, x11-utils and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

is_iconic() { has_state "$1" Iconic; }
is_normal() { has_state "$1" Normal; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
shown() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1; }

# Ctrl+M in `window`: it is minimised, the windows named after it are not.
minimise() { # description, window, other windows...
    local description=$1 target=$2 other
    shift 2
    xdotool windowactivate --sync "$target" 2>/dev/null || true
    wait_until "$description has the keyboard" 10 -- is_active "$target"
    xdotool key --clearmodifiers ctrl+m
    wait_until "Ctrl+M minimises $description" 10 -- is_iconic "$target"
    for other in "$@"; do
        is_normal "$other" || { echo "FAIL: Ctrl+M in $description minimised window $other too"; exit 1; }
    done
    echo "ok: Ctrl+M minimises $description alone"
}

start_app
xdotool key --clearmodifiers ctrl+comma
wait_until "Ctrl+, opens Settings" 10 -- shown '^Settings$'
settings=$(shown '^Settings$')
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window has the keyboard" 10 -- is_active "$window"
# Window > Show Desktop Board.
xdotool key --clearmodifiers alt+w
xdotool key Down Return
wait_until "Window > Show Desktop Board opens it" 10 -- shown '^Desktop Board'
desktop=$(shown '^Desktop Board')

minimise "the Desktop Board" "$desktop" "$settings" "$window"
minimise "Settings" "$settings" "$window"
minimise "the main window" "$window"

xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window comes back" 10 -- is_normal "$window"
quit_app
echo "1 passed, 0 failed"
