#!/usr/bin/env bash
# End to end: keys and focus as a person meets them in the real application under Xvfb with openbox, a private
# home and its own session bus. (1) The Quick Entry hot key pressed ten times, 0.4 s apart with Escape in
# between, shows the panel every time. (2) In Quick Entry's Text mode the Attach button's file chooser is
# cancelled, and the text typed next lands in the draft (saved with Ctrl+Return, read from the store).
# (3) A board clicked in the sidebar moves up with Ctrl+Shift+Up (the store's board order). Needs Xvfb,
# openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
fail() {
    echo "FAIL: $1"
    grab failure
    cat "$log" 2>/dev/null || true
    exit 1
}
panel_shown() { search_windows --onlyvisible --name '^Quick Entry' >/dev/null 2>&1; }
panel_hidden() { ! panel_shown; }
active_is() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == $1* ]]; }
# Waits up to `tenths` tenths of a second (as this machine runs) for a command; answers whether it succeeded.
within() { # tenths, command...
    local tenths=$1
    shift
    for _ in $(seq $((tenths * slowness_percent / 100))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

start_app

# 1. Ten presses of the hot key, each 0.4 s after the panel the one before showed is gone again. The first
# keys the session sends make the server announce a new keyboard (the XTEST one) to every client.
for press in $(seq 10); do
    xdotool key --clearmodifiers ctrl+alt+space
    within 20 panel_shown || fail "hot-key press $press of 10 did not show Quick Entry"
    within 20 active_is "Quick Entry" || fail "Quick Entry shown by press $press does not have the keyboard"
    xdotool key Escape
    within 20 panel_hidden || fail "Escape did not hide Quick Entry after press $press"
    sleep 0.4 # the pause between a person's presses, not a wait for a state
done
echo "ok: ten hot-key presses, each 0.4 s after the panel went, showed Quick Entry ten times"

# 2. Text mode, the file chooser opened from Attach and cancelled, then typing.
xdotool key --clearmodifiers ctrl+alt+space
within 20 panel_shown || fail "the hot key did not show Quick Entry"
panel=$(search_windows --onlyvisible --name '^Quick Entry' | head -n1)
within 20 active_is "Quick Entry" || fail "Quick Entry does not have the keyboard"
xdotool key --clearmodifiers ctrl+2
wait_window_still "Quick Entry in Text mode" "$panel"
window_geometry "$panel"
# The Attach button (a paperclip) at the toolbar's right end.
xdotool mousemove --sync $((X + WIDTH - 50)) $((Y + 99)) click 1
within 50 active_is "Attach Files" || fail "the Attach button did not open the file chooser"
chooser=$(xdotool getactivewindow)
wait_window_still "the file chooser" "$chooser"
xdotool key Escape
within 50 eval '! search_windows --onlyvisible --name "^Attach Files" >/dev/null 2>&1' ||
    fail "Escape did not close the file chooser"
# No wait for the focus: the person types at once, and the keys must reach the text.
xdotool type --delay 40 "Typed after the chooser"
xdotool key --clearmodifiers ctrl+Return
within 50 panel_hidden || fail "Ctrl+Return did not save the Quick Entry draft"
expect "the text typed after the file chooser closed is in the saved text entry" \
    "select count(*) from entry where type_raw_value = 'text' and content = 'Typed after the chooser'" "1"

# 3. A second board, clicked in the sidebar, moved above the Inbox with Ctrl+Shift+Up.
window=$(main_window)
xdotool windowfocus --sync "$window" 2>/dev/null || true
window_geometry "$window"
wait_still "the main window" 0 0 "$WIDTH" "$HEIGHT"
# Rows of 35 points from 216; "New Board" below them (at 290 under the Inbox alone).
xdotool mousemove --sync $((X + 80)) $((Y + 290)) click 1
within 50 active_is "New Board" || fail "the New Board dialog did not open"
xdotool type --delay 30 "Errands"
xdotool key Return
expect "the new board is stored" "select count(*) from board where name = 'Errands'" "1"
wait_still "the sidebar with the new board" 0 0 "$WIDTH" "$HEIGHT"
order="select group_concat(name, ',') from (select name from board order by sort_order, name)"
expect "the new board comes after the Inbox" "$order" "Inbox,Errands"
xdotool mousemove --sync $((X + 80)) $((Y + 251)) click 1
wait_still "the new board shown" 0 0 "$WIDTH" "$HEIGHT"
xdotool key --clearmodifiers ctrl+shift+Up
expect "Ctrl+Shift+Up moved the clicked board above the Inbox" "$order" "Errands,Inbox"

quit_app
echo "3 passed, 0 failed"
