#!/usr/bin/env bash
# End to end on a 1600 x 1000 screen under Xvfb and openbox, with a private home and its own session bus:
# the Desktop Board's first opening lies wholly on the screen, its window manager's frame included; a main
# window maximised or full screen, then minimised, comes back as it was left when a second start or a
# varnik:// link brings it forward, and window-frames.json keeps it marked maximised; a main window maximised
# before quitting comes back maximised after a restart. Needs Xvfb, openbox, xdotool, x11-utils, python3 and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

session_screen=1600x1000
source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

is_maximised() { has_wm_state "$1" _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ; }
is_full_screen() { has_wm_state "$1" _NET_WM_STATE_FULLSCREEN; }
is_windowed() { ! has_wm_state "$1" _NET_WM_STATE_FULLSCREEN; }
is_iconic() { has_state "$1" Iconic; }
is_shown() { has_state "$1" Normal; }
place_of() { window_geometry "$1"; echo "$X $Y $WIDTH $HEIGHT"; }
is_at() { [ "$(place_of "$1")" = "$2" ]; } # window, "X Y WIDTH HEIGHT"
frames=$XDG_CONFIG_HOME/varnik/window-frames.json
# Whether window-frames.json marks the main window maximised (a fifth value of 1 after its frame).
kept_maximised() {
    python3 -c 'import json, sys; f = json.load(open(sys.argv[1])).get("Varnik.MainWindow", []); sys.exit(len(f) != 5 or f[4] != 1)' "$frames"
}
# Minimises the main window, brings it forward with `command...` and checks that it comes back in the state
# it was left in (is_maximised or is_full_screen), at the place it had.
bring_back() { # description, state check, -- command...
    local description=$1 state=$2 place
    shift 3
    wait_window_still "the main window before it is minimised" "$window"
    place=$(place_of "$window")
    xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
    wait_until "the main window is minimised" 10 -- is_iconic "$window"
    timeout 30 "$@" >"$home/second.log" 2>&1 || fail "$description did not hand over: $(cat "$home/second.log")"
    for _ in $(seq 100); do
        is_shown "$window" && "$state" "$window" && is_at "$window" "$place" && break
        sleep 0.1
    done
    if ! { is_shown "$window" && "$state" "$window" && is_at "$window" "$place"; }; then
        window_property wm_state "$window" WM_STATE
        window_property states "$window" _NET_WM_STATE
        fail "$description brought the main window back ($wm_state) at $(place_of "$window") with states '$states', not ${state#is_} at $place"
    fi
    echo "ok: $description brings the main window back ${state#is_} at the place it had"
}

# A new person's first run: the main window where it opens, the Desktop Board from the Window menu.
start_app --as-placed
open_desktop_board
board=$desk
wait_window_still "the Desktop Board" "$board"
for _ in $(seq 30); do frame_is_on_screen "$board" && break; sleep 0.1; done
frame_is_on_screen "$board" ||
    fail "the Desktop Board's first opening reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $FRAME"
echo "ok: the Desktop Board's first opening lies on the screen: $FRAME"
xdotool key --clearmodifiers ctrl+w 2>/dev/null || true

# The main window maximised as a person does it, by a double click on its title bar; then Varnik quits.
window_geometry "$window"
window_frame "$window"
read -r _ frame_top _ _ <<<"$FRAME"
xdotool mousemove --sync $((X + WIDTH / 2)) $(((frame_top + Y) / 2)) click --repeat 2 --delay 80 1
wait_until "the main window is maximised" 10 -- is_maximised "$window"
echo "ok: the main window is maximised"
wait_until "window-frames.json marks the main window maximised" 10 -- kept_maximised
bring_back "a second start" is_maximised -- "$varnik"
bring_back "a varnik:// link" is_maximised -- "$varnik" varnik://board/inbox
# Full screen (F11) over the maximised window, brought back by a second start, then F11 again.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
wait_until "F11 makes the main window full screen" 10 -- is_full_screen "$window"
bring_back "a second start" is_full_screen -- "$varnik"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
wait_until "F11 leaves full screen" 10 -- is_windowed "$window"
wait_until "the main window is maximised again after full screen" 10 -- is_maximised "$window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
kept_maximised || fail "window-frames.json lost the main window's maximised mark: $(cat "$frames")"
echo "ok: window-frames.json keeps the main window maximised"
start_app --as-placed
wait_until "the main window comes back maximised (it came back $(xwininfo -id "$window" | awk '/-geometry/ {print $2}'))" 10 -- is_maximised "$window"
echo "ok: the main window came back maximised"
quit_app
echo "3 passed, 0 failed"
