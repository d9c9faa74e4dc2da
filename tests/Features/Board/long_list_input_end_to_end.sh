#!/usr/bin/env bash
# End to end on a board of 313 entries: the real application under Xvfb with openbox, a private home and its
# own session bus, driven with xdotool as a person would.
# - A click on a todo selects it; its list's scroll bar is then pressed and dragged. The keys stay with the
#   list: Down moves the selection, Escape clears it, and two Downs then Ctrl+Return complete the second
#   entry, the one the keys reached (the store says which).
# - An entry dragged by its handle to the list's bottom edge and held there for 2.5 s: the list scrolls by
#   itself, and the entry lands far below the first view, where it was let go; the board's order stays dense
#   and unique. The same drag ended with Escape moves nothing.
# - A row far taller than the view (200 lines) dragged by its handle onto the first row: the picture it
#   carries leaves the landing line in sight beside it.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }

# The store, written once by the application; then, while it is closed, 313 entries on the Inbox ("Entry N
# on the Inbox", every third a text entry).
write_store
{
    echo "BEGIN;"
    long_board_sql "$inbox" 313 5C20000000004000800000000A
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 313 entries" "select count(*) from entry where board_pk = $inbox" "313"
# The place of an entry among the Inbox's open entries (1 for the first), and the board's order: as many
# distinct sort orders as entries, from 0 or 1 on without a gap.
place_of() { # content
    query "select count(*) from entry where board_pk = $inbox and is_completed = 0 and sort_order <=
           (select sort_order from entry where content = '$1')"
}
order_is_dense() {
    local summary
    summary=$(query "select count(*), count(distinct sort_order), max(sort_order) - min(sort_order) + 1
                     from entry where board_pk = $inbox and is_completed = 0")
    local count distinct span
    IFS='|' read -r count distinct span <<<"$summary"
    [ "$count" = "$distinct" ] && [ "$count" = "$span" ] ||
        fail "the board's order is not dense and unique: $count entries, $distinct sort orders over $span"
}

start_app
settle
# The list at 1000 x 700: its first row's middle, its rows' height, the x of its scroll bar, of the rows'
# drag handles and the list's bottom edge (in the window).
first_row_y=162
row_height=32
bar_x=966
handle_x=295
list_bottom=672

# 1. A click on the first todo, then its list's scroll bar pressed and dragged: the keys stay with the list.
click_at 700 "$first_row_y"
xdotool mousemove --sync $((X + bar_x)) $((Y + 165))
xdotool mousedown 1
xdotool mousemove_relative --sync 0 40
xdotool mousemove_relative --sync 0 40
xdotool mouseup 1
settle
grab scroll-bar-dragged
keys Down
keys Escape
keys Down
keys Down
xdotool key --clearmodifiers ctrl+Return
expect "Down, Escape, Down and Down after the scroll bar reach the second entry, which Ctrl+Return completes" \
    "select group_concat(content, ', ') from entry where board_pk = $inbox and is_completed = 1" \
    "Entry 2 on the Inbox"
settle

# 2. Entry 4 dragged by its handle to the bottom edge of the list and held there for 2.5 s.
# Starts dragging the third open entry by its handle and takes it to the middle of the list.
drag_third_entry() {
    local y=$((first_row_y + 2 * row_height))
    xdotool mousemove --sync $((X + 600)) $((Y + y))
    xdotool mousemove --sync $((X + handle_x)) $((Y + y))
    sleep 0.2
    xdotool mousedown 1
    for step in 4 8 12 16; do
        xdotool mousemove --sync $((X + handle_x)) $((Y + y + step))
        sleep 0.05
    done
    xdotool mousemove --sync $((X + handle_x + 60)) $((Y + (y + list_bottom) / 2))
    sleep 0.05
}
drag_to_bottom_and() { # how the drag ends: drop or escape
    drag_third_entry
    xdotool mousemove --sync $((X + handle_x + 60)) $((Y + list_bottom - 6))
    sleep 2.5
    grab "held-$1"
    if [ "$1" = escape ]; then
        xdotool key Escape
    fi
    xdotool mouseup 1
}
order_of_board() { query "select group_concat(content, '|') from entry where board_pk = $inbox and is_completed = 0
                         order by sort_order"; }
before=$(order_of_board)
drag_to_bottom_and escape
settle
[ "$(order_of_board)" = "$before" ] ||
    fail "a drag ended with Escape moved entries (Entry 4 is now at place $(place_of 'Entry 4 on the Inbox'))"
echo "ok: a drag ended with Escape moved nothing"
# Back to the top of the list, with the wheel.
xdotool mousemove --sync $((X + 600)) $((Y + 400))
for _ in $(seq 10); do xdotool click --repeat 30 --delay 5 4; done
settle

drag_to_bottom_and drop
landed() { [ "$(place_of 'Entry 4 on the Inbox')" -ge 45 ]; }
describe_failure() { echo "Entry 4 is at place $(place_of 'Entry 4 on the Inbox') of 312: the list did not scroll"; }
wait_until "Entry 4 lands far below the first view" 10 -- landed
order_is_dense
echo "ok: held at the bottom edge, the list scrolled and Entry 4 landed at place $(place_of 'Entry 4 on the Inbox')"

# 3. The wheel during a drag: Entry 5, now the third open entry, dragged to the middle of the list, where 20
# notches of the wheel scroll the list under it; let go, it lands below the first view.
xdotool mousemove --sync $((X + 600)) $((Y + 400))
for _ in $(seq 10); do xdotool click --repeat 30 --delay 5 4; done
settle
drag_third_entry
xdotool click --repeat 20 --delay 40 5
sleep 0.3
grab wheeled
xdotool mouseup 1
landed() { [ "$(place_of 'Entry 5 on the Inbox')" -ge 25 ]; }
describe_failure() { echo "Entry 5 is at place $(place_of 'Entry 5 on the Inbox'): the wheel did not scroll the list"; }
wait_until "Entry 5 lands below the first view" 10 -- landed
order_is_dense
echo "ok: the wheel scrolled the list during the drag and Entry 5 landed at place $(place_of 'Entry 5 on the Inbox')"

# 4. A row far taller than the view: Entry 6, given 200 lines while the application is closed, now the third
# open entry, dragged by its handle onto the lower half of the first row. The picture it carries is a band
# of the row around the handle, so the landing line under the first row shows right of it, across the list.
quit_app
sqlite3 -cmd ".timeout 5000" "$store" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
    UPDATE entry SET type_raw_value = 'text', rich_text_data = NULL,
        content = (SELECT group_concat('line ' || i || ' of Entry 6', char(10)) FROM n)
    WHERE content = 'Entry 6 on the Inbox';" || fail "Entry 6 was not given 200 lines"
start_app
settle
y=$((first_row_y + 2 * row_height))
xdotool mousemove --sync $((X + 600)) $((Y + y))
xdotool mousemove --sync $((X + handle_x)) $((Y + y))
sleep 0.2
xdotool mousedown 1
for step in 4 8 12 16; do
    xdotool mousemove --sync $((X + handle_x)) $((Y + y + step))
    sleep 0.05
done
xdotool mousemove --sync $((X + handle_x + 60)) $((Y + first_row_y + 8))
# Right of the picture (at most half the row wide) and around the first row's lower edge: one pixel row
# drawn across in a colour of its own.
line_share() { region_line dragged-tall $((X + 660)) $((Y + first_row_y - 24)) 240 60; }
line_shown() {
    grab dragged-tall
    awk -v share="$(line_share)" 'BEGIN { exit !(share >= 0.9) }'
}
describe_failure() { echo "the landing line covers $(line_share) of the list right of the pointer: the dragged picture hides it"; }
wait_until "the landing line shows beside the tall row's picture" 10 -- line_shown
xdotool key Escape
xdotool mouseup 1
settle
[ "$(place_of 'Entry 1 on the Inbox')" = 1 ] || fail "the drag of the tall row ended with Escape moved entries"
echo "ok: dragging a row taller than the view leaves the landing line in sight"
quit_app
echo "PASS"
