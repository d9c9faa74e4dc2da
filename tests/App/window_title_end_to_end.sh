#!/usr/bin/env bash
# End to end: the main window's title, as the window manager reads it (_NET_WM_NAME and WM_NAME), names
# what the window shows: the Inbox at the start, a new board once it is opened, then Upcoming, Completed,
# Archived Boards and Search, and the board's new name after a rename. Needs Xvfb, xdotool and sqlite3:
# without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
# The title as both properties give it: the window manager's name adds the application's.
titled() {
    local shown shown_type plain plain_type
    window_property shown "$window" _NET_WM_NAME
    window_property plain "$window" WM_NAME
    [ "$shown_type $shown" = "UTF8_STRING \"$1 — Varnik\"" ] && [ "$plain_type $plain" = "STRING \"$1\"" ]
}
expect_title() {
    wait_until "the window's title reads '$1'" 10 -- titled "$1"
    echo "ok: the title reads '$1'"
}
wait_dialog() { wait_until "the $1 dialog" 10 -- search_windows --onlyvisible --name "^$1\$"; }

start_app
expect_title "Inbox"

# A new board, from the sidebar's "New Board": its page shows and names the window.
click_at 80 290
wait_dialog "New Board"
xdotool type --delay 30 'Garden Plans'
xdotool key Return
expect "the board is made" "select count(*) from board where name = 'Garden Plans'" "1"
click_at 80 251
expect_title "Garden Plans"

# The panes of the sidebar's foot and the search pane.
click_at 80 602
expect_title "Upcoming"
click_at 80 637
expect_title "Completed"
click_at 80 672
expect_title "Archived Boards"
xdotool key --clearmodifiers ctrl+f
expect_title "Search"

# A rename of the board shown, from its menu in the sidebar (Rename is the fourth item of the last board).
click_at 80 251
expect_title "Garden Plans"
xdotool mousemove --sync $((X + 80)) $((Y + 251)) click 3
wait_until "the board's menu" 10 -- bash -c "search_windows --onlyvisible --pid $app | wc -l | grep -qv '^1$'"
xdotool key Down Down Down Down Return
wait_dialog "Rename Board"
xdotool key ctrl+a
xdotool type --delay 30 'Kitchen Garden'
xdotool key Return
expect "the board is renamed" "select count(*) from board where name = 'Kitchen Garden'" "1"
expect_title "Kitchen Garden"

quit_app
echo "1 passed, 0 failed"
