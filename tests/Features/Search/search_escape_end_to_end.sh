#!/usr/bin/env bash
# End to end on closing search: the real application under Xvfb with openbox, a private home and its own
# session bus, driven with xdotool as a person would. Ctrl+F, a query with results, then a click on the
# pane's title, or on the empty space below the results, and Escape: the pane closes and the board it came
# from shows again, its title where the search's was. Then, at 900 x 600, a query of 60 letters that
# matches nothing: the title naming it wraps inside the pane, its words showing, and the sidebar keeps its
# width.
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

xdotool windowsize --sync "$window" 900 600
window_geometry "$window"
wait_still "the window at 900 x 600" 0 0 "$WIDTH" "$HEIGHT"
# The sidebar's width shows in where its search button ends: the right end of "Ctrl+F" on it, left of the
# pane's field.
sidebar_search=(0 125 240 22)
sidebar_end() { # grab
    region_extents "$1" "$X" $((Y + sidebar_search[1])) "${sidebar_search[2]}" "${sidebar_search[3]}" |
        head -n1 | cut -d' ' -f2
}
grab narrow
sidebar=$(sidebar_end narrow)
[ -n "$sidebar" ] || { echo "FAIL: the sidebar's search button does not show"; exit 1; }
after_change "Ctrl+F opens search" "${title[@]}" -- xdotool key --clearmodifiers ctrl+f
settle
xdotool type --delay 5 "$(printf 'q%.0s' $(seq 60))"
wait_still "no results for 60 letters" 0 0 "$WIDTH" "$HEIGHT"
grab nothing
[ "$(sidebar_end nothing)" = "$sidebar" ] ||
    { echo "FAIL: the sidebar's search ended at $sidebar, at $(sidebar_end nothing) with the long query"; exit 1; }
echo "ok: the sidebar keeps its width with a query of 60 letters"
# Below the field, right of the sidebar: the symbol, then the title's lines, each between the pane's edges.
mapfile -t lines < <(region_extents nothing $((sidebar + 30)) $((Y + 250)) $((X + WIDTH - sidebar - 30)) 220)
[ "${#lines[@]}" -ge 4 ] ||
    { echo "FAIL: the title shows ${#lines[@]} lines with the symbol, not the words and the query"; exit 1; }
for line in "${lines[@]}"; do
    read -r left right <<<"$line"
    [ "$left" -gt $((sidebar + 40)) ] && [ "$right" -lt $((X + WIDTH - 16)) ] ||
        { echo "FAIL: a line of the title runs from $left to $right, past the pane's edges"; exit 1; }
done
echo "ok: the title naming a query of 60 letters shows in ${#lines[@]} lines inside the pane"
quit_app
echo "PASS"
