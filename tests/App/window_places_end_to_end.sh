#!/usr/bin/env bash
# End to end on a 1600 x 1000 screen under Xvfb and openbox, with a private home and its own session bus:
# the Desktop Board's first opening lies wholly on the screen, its window manager's frame included, and a
# main window maximised before quitting comes back maximised after a restart. Needs Xvfb, openbox, xdotool,
# x11-utils and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

session_screen=1600x1000
source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

# The frame around a window's client area (left top right bottom), from _NET_FRAME_EXTENTS.
frame_of() {
    local l r t b
    window_geometry "$1"
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,) || true
    echo "$((X - ${l:-0})) $((Y - ${t:-0})) $((X + WIDTH + ${r:-0})) $((Y + HEIGHT + ${b:-0}))"
}
frame_is_on_screen() { # window
    local left top right bottom
    read -r left top right bottom < <(frame_of "$1") || return 1
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$screen_width" ] && [ "$bottom" -le "$screen_height" ]
}
is_maximised() { # window
    local state
    state=$(xprop -id "$1" _NET_WM_STATE)
    grep -q _NET_WM_STATE_MAXIMIZED_VERT <<<"$state" && grep -q _NET_WM_STATE_MAXIMIZED_HORZ <<<"$state"
}

# A new person's first run: the main window where it opens, the Desktop Board from the Window menu.
start_app --as-placed
open_desktop_board
board=$desk
wait_window_still "the Desktop Board" "$board"
for _ in $(seq 30); do frame_is_on_screen "$board" && break; sleep 0.1; done
frame_is_on_screen "$board" ||
    fail "the Desktop Board's first opening reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $(frame_of "$board")"
echo "ok: the Desktop Board's first opening lies on the screen: $(frame_of "$board")"
xdotool key --clearmodifiers ctrl+w 2>/dev/null || true

# The main window maximised as a person does it, by a double click on its title bar; then Varnik quits.
window_geometry "$window"
read -r _ frame_top _ _ < <(frame_of "$window")
xdotool mousemove --sync $((X + WIDTH / 2)) $(((frame_top + Y) / 2)) click --repeat 2 --delay 80 1
wait_until "the main window is maximised" 10 -- is_maximised "$window"
echo "ok: the main window is maximised"
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
start_app --as-placed
wait_until "the main window comes back maximised (it came back $(xwininfo -id "$window" | awk '/-geometry/ {print $2}'))" 10 -- is_maximised "$window"
echo "ok: the main window came back maximised"
quit_app
echo "2 passed, 0 failed"
