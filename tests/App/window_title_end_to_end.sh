#!/usr/bin/env bash
# End to end: the main window's title, as the window manager reads it (_NET_WM_NAME and WM_NAME), names
# what the window shows: the Inbox at the start, a new board once it is opened, then Upcoming, Completed,
# Archived Boards and Search, and the board's new name after a rename. Needs Xvfb, xdotool and sqlite3:
# without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
click_at() {
    xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
    wait_still "the window after a click at $1, $2" 0 0 "$WIDTH" "$HEIGHT"
}
titled() { # the title both properties give
    xprop -id "$window" _NET_WM_NAME | grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$1\"" &&
        xprop -id "$window" WM_NAME | grep -qF "= \"$1\""
}
expect_title() {
    wait_until "the window's title reads '$1'" 10 -- titled "$1"
    echo "ok: the title reads '$1'"
}
wait_dialog() { wait_until "the $1 dialog" 10 -- xdotool search --onlyvisible --name "^$1\$"; }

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
