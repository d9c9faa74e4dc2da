#!/usr/bin/env bash
# End to end under Xvfb and openbox: a window brought back in the state it was left in obeys the person's
# next change at once. The main window maximised, minimised with Ctrl+M and brought back by a second start
# (`varnik`) or a link comes back maximised, also when Ctrl+M followed the maximising, or its coming back,
# at once; one click on its title bar's maximise button, at once or 3 s later, puts it back in the normal
# state, and it stays there. The same for the Desktop Board brought back from the Window menu. Quit in full
# screen entered from maximised, the main window comes back full screen and F11 leaves it maximised. Needs
# Xvfb, openbox, xdotool, x11-utils and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
read -r screen_width _ < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

is_maximised() { has_wm_state "$1" _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ; }
# Not maximised for the window manager, and narrower than the screen.
is_normal_size() {
    ! is_maximised "$1" && ! has_wm_state "$1" _NET_WM_STATE_FULLSCREEN || return 1
    window_frame "$1"
    local left right
    read -r left _ right _ <<<"$FRAME"
    [ $((right - left)) -lt "$screen_width" ]
}
is_full_screen() { has_wm_state "$1" _NET_WM_STATE_FULLSCREEN; }
is_iconic() { has_state "$1" Iconic; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
states_of() { # variable, window
    window_property_once "$1" "$2" _NET_WM_STATE || true
}
# One click on the maximise button of openbox's default title bar (its theme's buttons read iconify,
# maximise, close from the left, the maximise button's centre 27 pixels inside the frame's right edge).
click_maximise_button() { # window
    local top right
    window_frame "$1"
    read -r _ top right _ <<<"$FRAME"
    window_geometry "$1"
    xdotool mousemove --sync $((right - 27)) $(((top + Y) / 2)) click 1
}
# Maximises `window` with its title bar's button, minimises it with Ctrl+M (after `pause`) and checks it is.
maximise_and_minimise() { # description, window, pause
    wait_window_still "$1" "$2"
    click_maximise_button "$2"
    wait_until "the maximise button maximises $1" 10 -- is_maximised "$2"
    # The person's next key, soon or a moment later.
    sleep "$3"
    xdotool windowactivate --sync "$2" 2>/dev/null || true
    wait_until "$1 has the keyboard" 10 -- is_active "$2"
    xdotool key --clearmodifiers ctrl+m
    wait_until "Ctrl+M minimises $1" 10 -- is_iconic "$2"
}
# Maximised, its frame over the whole width of the screen from its top left corner.
is_shown_maximised() {
    has_state "$1" Normal && is_maximised "$1" || return 1
    window_frame "$1"
    [[ $FRAME == "0 0 $screen_width "* ]]
}
# Waits until `window` is back, maximised, where a person would click it.
expect_back_maximised() { # description, window
    local states
    for _ in $(seq "$(tries 10)"); do
        is_shown_maximised "$2" && { echo "ok: $1 brings the window back maximised"; return 0; }
        sleep 0.1
    done
    states_of states "$2"
    fail "$1 brought the window back with states '${states:-}' (frame $FRAME), not maximised"
}
# One click on the maximise button after `pause`: the window leaves the maximised state and stays out of it.
expect_click_obeyed() { # description, window, pause
    local states
    sleep "$3"
    click_maximise_button "$2"
    for _ in $(seq "$(tries 5)"); do is_normal_size "$2" && break; sleep 0.1; done
    if ! is_normal_size "$2"; then
        states_of states "$2"
        fail "one click on the maximise button of $1, $3 s after it came back, left it with states '${states:-}' (frame $FRAME)"
    fi
    # Undone later, it would be the window asking for its old state again.
    for _ in $(seq 15); do
        sleep 0.1
        is_normal_size "$2" && continue
        states_of states "$2"
        fail "$1 went back to states '${states:-}' after one click on its maximise button put it back"
    done
    echo "ok: one click on the maximise button, $3 s after $1 came back, puts it back and it stays so"
}

start_app --as-placed
# Brought back by a second start; the person waits 3 s before clicking.
maximise_and_minimise "the main window" "$window" 1
timeout "$(scaled 30)" "$varnik" >"$home/second.log" 2>&1 || fail "the second start did not hand over: $(cat "$home/second.log")"
expect_back_maximised "a second start" "$window"
expect_click_obeyed "the main window" "$window" 3
# Ctrl+M at once after maximising, brought back by a link, clicked at once.
maximise_and_minimise "the main window" "$window" 0
timeout "$(scaled 30)" "$varnik" varnik://board/inbox >"$home/second.log" 2>&1 ||
    fail "the link was not handed over: $(cat "$home/second.log")"
expect_back_maximised "a link" "$window"
# Ctrl+M at once after it came back, and back again: maximised every time.
for _ in 1 2 3; do
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    wait_until "the main window has the keyboard" 10 -- is_active "$window"
    xdotool key --clearmodifiers ctrl+m
    wait_until "Ctrl+M at once after the main window came back minimises it" 10 -- is_iconic "$window"
    timeout "$(scaled 30)" "$varnik" >"$home/second.log" 2>&1 || fail "the second start did not hand over: $(cat "$home/second.log")"
    expect_back_maximised "a second start after Ctrl+M at once" "$window"
done
expect_click_obeyed "the main window" "$window" 0

# The Desktop Board, brought back from the main window's Window menu.
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window has the keyboard" 10 -- is_active "$window"
open_desktop_board
board=$desk
maximise_and_minimise "the Desktop Board" "$board" 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window has the keyboard" 10 -- is_active "$window"
open_desktop_board
[ "$desk" = "$board" ] || fail "Show Desktop Board opened window $desk, not the minimised $board"
expect_back_maximised "Show Desktop Board" "$board"
expect_click_obeyed "the Desktop Board" "$board" 3

# Quit in full screen entered from maximised: it comes back full screen, and F11 leaves it maximised.
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window has the keyboard" 10 -- is_active "$window"
click_maximise_button "$window"
wait_until "the maximise button maximises the main window" 10 -- is_maximised "$window"
xdotool key --clearmodifiers F11
wait_until "F11 makes the maximised main window full screen" 10 -- is_full_screen "$window"
quit_app
start_app --as-placed
wait_until "the main window comes back full screen" 10 -- is_full_screen "$window"
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the main window has the keyboard" 10 -- is_active "$window"
xdotool key --clearmodifiers F11
for _ in $(seq "$(tries 10)"); do ! is_full_screen "$window" && is_maximised "$window" && break; sleep 0.1; done
if is_full_screen "$window" || ! is_maximised "$window"; then
    states_of states "$window"
    fail "F11 after a restart in full screen over maximised left the main window with states '${states:-}', not maximised"
fi
echo "ok: F11 after a restart in full screen over maximised leaves the main window maximised"
quit_app
echo "1 passed, 0 failed"
