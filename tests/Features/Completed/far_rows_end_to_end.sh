#!/usr/bin/env bash
# End to end on a store of 100,000 entries on 200 boards (about 8,300 open scheduled todos and 12,500
# completed ones), written by another writer while the application is closed: the real application under
# Xvfb with openbox, a private home and its own session bus.
# - Ctrl+F, "Far completed todo" (the 40th oldest completion), Return: Completed shows it selected in the
#   middle of its list; the same for "Oldest completed todo" (the last row), selected and on the screen.
# - Upcoming, chosen in the sidebar's foot, takes the keys: Up with nothing selected selects the last todo
#   ("Last upcoming todo", due latest), on the screen within a second of the key, and Ctrl+Return completes it.
# - Completed, the same: Escape, then Up selects its last row (the oldest completion) within a second, and
#   Ctrl+Return restores it.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
millis() { echo $(($(date +%s%N) / 1000000)); }

# 1. The store, written once by the application; then 199 boards and 100,000 entries: every other one a
# todo, one in eight completed (a minute apart, the first the oldest), one in twelve due on one of the next
# 400 days.
write_store
now=$(($(date +%s) - 978307200))
sqlite3 -cmd ".timeout 5000" "$store" "
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 199)
INSERT INTO board (id, name, sort_order, is_archived, created_at, updated_at)
    SELECT randomblob(16), 'Board ' || i, i, 0, $now, $now FROM n;
CREATE TEMP TABLE boards AS SELECT row_number() OVER (ORDER BY pk) - 1 AS k, pk FROM board;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, completed_at,
                   due_day, board_pk)
    SELECT randomblob(16), CASE WHEN i % 2 = 1 THEN 'todo' ELSE 'text' END, 'Entry ' || i, $now - 9000000 + i,
           $now - 9000000 + i, i, i % 8 = 1, CASE WHEN i % 8 = 1 THEN $now - 8000000 + i * 60 END,
           CASE WHEN i % 12 = 3 THEN CAST(strftime('%Y%m%d', 'now', '+' || (i % 400) || ' days') AS INTEGER) END,
           boards.pk
    FROM n JOIN boards ON boards.k = i % 200;
UPDATE entry SET content = 'Oldest completed todo' WHERE content = 'Entry 1';
UPDATE entry SET content = 'Far completed todo' WHERE content = 'Entry 321';
UPDATE entry SET content = 'Last upcoming todo', due_day = $(date -d '500 days' +%Y%m%d) WHERE content = 'Entry 15';
COMMIT;" || fail "the store was not filled"
expect "the store holds 100,000 entries" "select count(*) >= 100000 from entry" "1"
expect "12,500 are completed" "select count(*) from entry where is_completed = 1" "12500"

oldest="select is_completed from entry where content = 'Oldest completed todo'"
last_upcoming="select is_completed from entry where content = 'Last upcoming todo'"
list=(250 60 740 630)
selection_fill=d0dbf4
# Where the selection's fill shows in the list, from the grab `$1`: "TOP BOTTOM" in the list's region, read
# in a strip across the list's whole height that a selected row's fill crosses (a narrow strip reads fast).
fill_span() {
    python3 "$support_dir/screen.py" span "$home/$1.xwd" $((X + list[0] + 300)) $((Y + list[1])) 20 \
        "${list[3]}" "$selection_fill" 6 10
}
# Grabs the screen until the selection's fill shows in the list, for at most `seconds`; sets `shown_ms` to the
# time from `since` to the start of the grab that shows it. Each grab is read in a narrow strip across the
# list's whole height (a selected row's fill crosses it), so reading it costs little beside the grab itself.
wait_selection_shown() { # description, since, seconds
    local deadline=$(($2 + $3 * 1000)) at
    while [ "$(millis)" -le "$deadline" ]; do
        at=$(millis)
        grab selection
        if [ "$(region_count selection $((X + list[0] + 300)) $((Y + list[1])) 20 "${list[3]}" "$selection_fill" 6)" -ge 200 ]; then
            shown_ms=$((at - $2))
            span=$(fill_span selection)
            return 0
        fi
    done
    fail "$1: no selected row showed in the list within $3 s"
}

start_app

# 2. A completed todo opened from the search: in the middle of the Completed list.
open_from_search() { # words
    after_change "Ctrl+F opens the search" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+f
    after_change "the results show" "${detail[@]}" -- xdotool type --delay 30 "$1"
    wait_still "the results" "${detail[@]}"
    xdotool key Return
    wait_selection_shown "'$1' opened from the search" "$(millis)" 20
    wait_still "the Completed list" "${list[@]}"
    grab opened
    span=$(fill_span opened)
}
open_from_search 'Far completed todo'
read -r top bottom <<<"$span"
middle=$(((top + bottom) / 2))
[ "$top" -ge 150 ] && [ "$bottom" -le 560 ] && [ "$middle" -ge 300 ] && [ "$middle" -le 420 ] ||
    fail "the far completed todo is not in the middle of the list (its fill spans rows $span of the pane)"
echo "ok: the far completed todo is selected in the middle of the list (rows $span)"
open_from_search 'Oldest completed todo'
echo "ok: the oldest completed todo is selected on the screen (rows $span)"

# 3. Upcoming from the sidebar's foot; Up with nothing selected selects the last todo within a second.
click_at 80 602
click_at 700 95
start=$(millis)
xdotool key Up
wait_selection_shown "Up in Upcoming" "$start" 20
[ "$shown_ms" -le 1000 ] || fail "Up in Upcoming showed the selected row after $shown_ms ms"
echo "ok: Up in Upcoming showed a selected row after $shown_ms ms (rows $span)"
xdotool key --clearmodifiers ctrl+Return
expect "Ctrl+Return completed the last upcoming todo" "$last_upcoming" "1"

# 4. Completed from the sidebar's foot: Escape, then Up selects the last row, the oldest completion.
click_at 80 637
click_at 700 95
xdotool key Escape
wait_still "the Completed list" "${list[@]}"
start=$(millis)
xdotool key Up
wait_selection_shown "Up in Completed" "$start" 20
[ "$shown_ms" -le 1000 ] || fail "Up in Completed showed the selected row after $shown_ms ms"
echo "ok: Up in Completed showed a selected row after $shown_ms ms (rows $span)"
xdotool key --clearmodifiers ctrl+Return
expect "Ctrl+Return restored the oldest completed todo" "$oldest" "0"

quit_app
echo "1 passed, 0 failed"
