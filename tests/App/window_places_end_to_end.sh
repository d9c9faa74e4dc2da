#!/usr/bin/env bash
# End to end on a 1600 x 1000 screen under Xvfb and openbox, with a private home and its own session bus:
# the Desktop Board's first opening lies wholly on the screen, its window manager's frame included. Every
# window keeps its normal frame and its state (maximised, full screen) apart in window-frames.json, on every
# path: the main window maximised or full screen, then minimised, comes back as it was left when a second
# start or a varnik:// link brings it forward; quit in either state, it comes back so after a restart; and
# leaving the state puts it back at the frame it had before. The Desktop Board's frame is kept as it moves,
# and closed maximised it opens maximised and goes back to its frame. Needs Xvfb, openbox, xdotool,
# x11-utils and sqlite3: without them it fails, never skips.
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
# What window-frames.json keeps for a window: "X Y WIDTH HEIGHT", then its state when it has one (1 maximised,
# 2 full screen, 3 both).
# The file is compact JSON, one array of numbers per name; read with sed, since a checker that starts an
# interpreter for every try polls slowly on a busy machine.
kept_frame() { sed -n "s/.*\"$1\":\[\([-0-9,]*\)\].*/\1/p" "$frames" | tr , ' '; }
is_kept() { [[ "$(kept_frame "$1" 2>/dev/null)" =~ ^$2$ ]]; } # name, "X Y WIDTH HEIGHT [STATE]" (a pattern)
expect_kept() { # description, name, "X Y WIDTH HEIGHT [STATE]"
    for _ in $(seq "$(tries 5)"); do is_kept "$2" "$3" && { echo "ok: window-frames.json keeps $1: $3"; return 0; }; sleep 0.1; done
    fail "window-frames.json keeps for $1 '$(kept_frame "$2" 2>/dev/null)', not '$3'"
}
# A double click on a window's title bar, as a person maximises a window or puts it back.
double_click_title() { # window
    local frame_top
    window_frame "$1"
    read -r _ frame_top _ _ <<<"$FRAME"
    window_geometry "$1"
    xdotool mousemove --sync $((X + WIDTH / 2)) $(((frame_top + Y) / 2)) click --repeat 2 --delay 80 1
}
# Waits until `window` is back at `place`, out of every state.
expect_back_at() { # description, window, place
    for _ in $(seq "$(tries 10)"); do
        is_at "$2" "$3" && ! is_maximised "$2" && ! is_full_screen "$2" && { echo "ok: $1 puts the window back at $3"; return 0; }
        sleep 0.1
    done
    window_property_once states "$2" _NET_WM_STATE || true
    fail "$1 left the window at $(place_of "$2") with states '${states:-}', not at $3"
}
main=Varnik.MainWindow
# Minimises the main window, brings it forward with `command...` and checks that it comes back in the state
# it was left in (is_maximised or is_full_screen), at the place it had.
bring_back() { # description, state check, -- command...
    local description=$1 state=$2 place
    shift 3
    wait_window_still "the main window before it is minimised" "$window"
    place=$(place_of "$window")
    xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
    wait_until "the main window is minimised" 10 -- is_iconic "$window"
    timeout "$(scaled 30)" "$@" >"$home/second.log" 2>&1 || fail "$description did not hand over: $(cat "$home/second.log")"
    for _ in $(seq "$(tries 10)"); do
        is_shown "$window" && "$state" "$window" && is_at "$window" "$place" && break
        sleep 0.1
    done
    if ! { is_shown "$window" && "$state" "$window" && is_at "$window" "$place"; }; then
        window_property_once wm_state "$window" WM_STATE || true
        window_property_once states "$window" _NET_WM_STATE || true
        fail "$description brought the main window back (${wm_state:-}) at $(place_of "$window") with states '${states:-}', not ${state#is_} at $place"
    fi
    echo "ok: $description brings the main window back ${state#is_} at the place it had"
}

# A new person's first run: the main window where it opens, the Desktop Board from the Window menu.
start_app --as-placed
open_desktop_board
board=$desk
wait_window_still "the Desktop Board" "$board"
for _ in $(seq "$(tries 3)"); do frame_is_on_screen "$board" && break; sleep 0.1; done
frame_is_on_screen "$board" ||
    fail "the Desktop Board's first opening reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $FRAME"
echo "ok: the Desktop Board's first opening lies on the screen: $FRAME"
xdotool key --clearmodifiers ctrl+w 2>/dev/null || true

# The main window maximised as a person does it, by a double click on its title bar.
wait_window_still "the main window" "$window"
normal=$(place_of "$window")
double_click_title "$window"
wait_until "the main window is maximised" 10 -- is_maximised "$window"
echo "ok: the main window is maximised"
expect_kept "the main window maximised" $main "$normal 1"
bring_back "a second start" is_maximised -- "$varnik"
expect_kept "the main window brought back maximised by a second start" $main "$normal 1"
bring_back "a varnik:// link" is_maximised -- "$varnik" varnik://board/inbox
expect_kept "the main window brought back maximised by a link" $main "$normal 1"
# Full screen (F11) over the maximised window, brought back by a second start, then F11 again.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
wait_until "F11 makes the main window full screen" 10 -- is_full_screen "$window"
bring_back "a second start" is_full_screen -- "$varnik"
# Qt hears of full screen alone from the window manager, which keeps the window maximised beneath it.
expect_kept "the main window full screen over maximised" $main "$normal [23]"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
wait_until "F11 leaves full screen" 10 -- is_windowed "$window"
wait_until "the main window is maximised again after full screen" 10 -- is_maximised "$window"
expect_kept "the main window maximised again" $main "$normal 1"
# Quit while maximised: it comes back maximised, and leaving that goes back to its frame.
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
is_kept $main "$normal 1" || fail "quitting lost the main window's frame or state: $(cat "$frames")"
start_app --as-placed
wait_until "the main window comes back maximised (it came back $(xwininfo -id "$window" | awk '/-geometry/ {print $2}'))" 10 -- is_maximised "$window"
echo "ok: the main window came back maximised"
double_click_title "$window"
expect_back_at "leaving the maximised state after a restart" "$window" "$normal"
expect_kept "the main window back in the normal state" $main "$normal"

# Full screen from the normal state, minimised and brought back by a link: leaving it goes back to the frame.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
wait_until "F11 makes the main window full screen" 10 -- is_full_screen "$window"
expect_kept "the main window full screen" $main "$normal 2"
bring_back "a varnik:// link" is_full_screen -- "$varnik" varnik://board/inbox
expect_kept "the main window brought back full screen" $main "$normal 2"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
expect_back_at "F11 after the window came back full screen" "$window" "$normal"
# Quit while full screen: it comes back full screen, and F11 goes back to its frame.
xdotool key --clearmodifiers F11
wait_until "F11 makes the main window full screen" 10 -- is_full_screen "$window"
expect_kept "the main window full screen" $main "$normal 2"
quit_app
start_app --as-placed
wait_until "the main window comes back full screen" 10 -- is_full_screen "$window"
echo "ok: the main window came back full screen"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers F11
expect_back_at "F11 after a restart in full screen" "$window" "$normal"

# The Desktop Board: its frame is kept as it moves, before it closes; closed maximised, it opens maximised
# and goes back to that frame.
open_desktop_board
board=$desk
wait_window_still "the Desktop Board" "$board"
xdotool windowmove --sync "$board" 300 200
wait_window_still "the moved Desktop Board" "$board"
board_normal=$(place_of "$board")
expect_kept "the moved Desktop Board while it is open" Varnik.DesktopBoard "$board_normal"
double_click_title "$board"
wait_until "the Desktop Board is maximised" 10 -- is_maximised "$board"
expect_kept "the Desktop Board maximised" Varnik.DesktopBoard "$board_normal 1"
xdotool windowfocus --sync "$board" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+w
wait_until "Ctrl+W closes the Desktop Board" 10 -- bash -c "! search_windows --onlyvisible --name '^Desktop Board' | grep -q ."
expect_kept "the Desktop Board closed maximised" Varnik.DesktopBoard "$board_normal 1"
xdotool windowfocus --sync "$window" 2>/dev/null || true
open_desktop_board
board=$desk
wait_until "the Desktop Board opens maximised" 10 -- is_maximised "$board"
echo "ok: the Desktop Board opens maximised again"
wait_window_still "the Desktop Board" "$board"
double_click_title "$board"
expect_back_at "leaving the Desktop Board's maximised state" "$board" "$board_normal"
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
echo "1 passed, 0 failed"
