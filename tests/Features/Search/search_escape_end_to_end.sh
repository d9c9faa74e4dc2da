#!/usr/bin/env bash
# End to end on closing search: the real application under Xvfb with openbox, a private home and its own
# session bus, driven with xdotool as a person would. Ctrl+F, a query with results, then a click on the
# pane's title, or on the empty space below the results, and Escape: the pane closes and the board it came
# from shows again, its title where the search's was.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

write_store
{
    echo "BEGIN;"
    long_board_sql "$inbox" 3 5C30000000004000800000000B
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || { echo "FAIL: the store was not filled"; exit 1; }

start_app
settle
# The pane's title, at the top of the detail column: the board's name, or "Search".
title=(230 50 760 50)
grab board
board_title=$(region_hash board $((X + title[0])) $((Y + title[1])) "${title[2]}" "${title[3]}")

close_after_click_on() { # what, x, y (in the window)
    after_change "Ctrl+F opens search" "${title[@]}" -- xdotool key --clearmodifiers ctrl+f
    settle
    xdotool type --delay 20 "Entry"
    wait_still "the results" "${detail[@]}"
    click_at "$2" "$3"
    after_change "Escape after a click on $1 closes search" "${title[@]}" -- xdotool key Escape
    settle
    grab closed
    [ "$(region_hash closed $((X + title[0])) $((Y + title[1])) "${title[2]}" "${title[3]}")" = "$board_title" ] ||
        { echo "FAIL: Escape after a click on $1 did not bring the board back"; cat "$log"; exit 1; }
    echo "ok: Escape after a click on $1 closes search"
}
close_after_click_on "the pane's title" 330 93
close_after_click_on "the empty space below the results" 800 661
quit_app
echo "PASS"
