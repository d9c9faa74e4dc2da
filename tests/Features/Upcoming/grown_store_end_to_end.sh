#!/usr/bin/env bash
# End to end on a grown store, written by another writer while the application is closed: 67 boards and
# 10,218 entries (3,000 todos completed over 180 days, 1,800 scheduled todos, 150 of them overdue and every
# 11th of them two long lines, and open todos and notes), the real application under Xvfb with openbox, a
# private home and its own session bus.
# - Rows far shorter than the list measured them: started at Font Size 24 in a 640 x 600 window with the
#   sidebar dragged wide, Upcoming scrolled, then Font Size 10 chosen: its lowest quarter holds lines of text,
#   there and once the window is widened.
# - At 900 x 600, Upcoming, chosen in the sidebar's foot, shows its rows down to the bottom of its view once it
#   has settled: its lowest quarter holds lines of text. Again after a board and after Completed, and for
#   Completed itself; then opened in a narrow window that is widened to the screen, Upcoming and Completed.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }

# 1. The store, written once by the application; then 66 more boards and the entries, spread over them.
write_store
now=$(($(date +%s) - 978307200))
long="A todo that runs on for two long lines, about the many things that have to be looked at before the move"
sqlite3 -cmd ".timeout 5000" "$store" "
BEGIN;
-- The numbers 0 to 5,418, for every kind of row below.
CREATE TEMP TABLE n AS WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 5418) SELECT i FROM c;
INSERT INTO board (id, name, sort_order, is_archived, created_at, updated_at)
    SELECT randomblob(16), 'Board ' || i, i, 0, $now, $now FROM n WHERE i BETWEEN 1 AND 66;
CREATE TEMP TABLE boards AS SELECT row_number() OVER (ORDER BY pk) - 1 AS k, pk FROM board;
-- 3,000 completed todos, one every 86 minutes over 180 days.
INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, completed_at,
                   board_pk)
    SELECT randomblob(16), 'todo', 'Done ' || i, $now - 16000000, $now - 16000000, i, 1,
           $now - 15552000 + i * 5184, boards.pk
    FROM n JOIN boards ON boards.k = i % 67 WHERE i BETWEEN 1 AND 3000;
-- 1,800 scheduled todos: the first 150 overdue, the others due over the next 400 days; every 11th two long
-- lines.
INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, due_day,
                   board_pk)
    SELECT randomblob(16), 'todo',
           CASE WHEN i % 11 = 0 THEN '$long, number ' || i || char(10) || '$long, and then some more.'
                ELSE 'Scheduled ' || i END,
           $now - 9000000 + i, $now - 9000000 + i, 3000 + i, 0,
           CAST(strftime('%Y%m%d', 'now', CASE WHEN i < 150 THEN '-' || (150 - i) ELSE '+' || (i % 400)
                                              END || ' days') AS INTEGER),
           boards.pk
    FROM n JOIN boards ON boards.k = i % 67 WHERE i < 1800;
-- 5,418 open todos and notes.
INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
    SELECT randomblob(16), CASE WHEN i % 2 = 1 THEN 'todo' ELSE 'text' END, 'Entry ' || i, $now - 8000000 + i,
           $now - 8000000 + i, 5000 + i, 0, boards.pk
    FROM n JOIN boards ON boards.k = i % 67 WHERE i >= 1;
-- 60 reminders past and 60 to come on open todos, and 200 scheduled todos at a time of day.
UPDATE entry SET reminder_date = $now + (CASE WHEN sort_order % 2 = 0 THEN -1 ELSE 1 END) * (3600 + sort_order * 60)
    WHERE pk IN (SELECT pk FROM entry WHERE type_raw_value = 'todo' AND is_completed = 0 AND due_day IS NULL
                 ORDER BY pk LIMIT 120);
UPDATE entry SET due_date = $now + (sort_order - 3000) * 86400 + 36000
    WHERE pk IN (SELECT pk FROM entry WHERE due_day IS NOT NULL AND sort_order % 9 = 1 ORDER BY pk LIMIT 200);
COMMIT;" || fail "the store was not filled"
expect "the store holds 10,218 entries" "select count(*) from entry" "10218"
expect "150 todos are overdue" \
    "select count(*) from entry where due_day < cast(strftime('%Y%m%d', 'now') as integer) and is_completed = 0" "150"

# The list's view, right of the sidebar below the pane's title, to the window's foot.
list=(330 60 740 630)
# Checks that the lowest quarter of the list's view shows lines of text: rows reach the view's bottom.
rows_to_the_bottom() { # what
    wait_still "$1" "${list[@]}"
    grab shown
    local quarter=$((list[3] / 4)) lines
    # Not the scroll bar at the view's right edge: its arrow is no row.
    lines=$(region_lines shown $((X + list[0])) $((Y + list[1] + list[3] - quarter)) $((list[2] - 40)) "$quarter")
    [ "$lines" -ge 2 ] || fail "$1: the lowest quarter of the list is blank ($lines lines of text)"
    echo "ok: $1: $lines lines of text in the lowest quarter of the list"
}

# Every row Upcoming measures first is measured at Font Size 24.
printf '{"showsMenuBarExtra":false,"fontSize":24}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
upcoming() { click_at 80 $((HEIGHT - 98)); }
completed() { click_at 80 $((HEIGHT - 63)); }
resize_window() { # width, height
    xdotool windowsize --sync "$window" "$1" "$2"
    window_geometry "$window"
    wait_still "the main window at $1 x $2" 0 0 "$WIDTH" "$HEIGHT"
    list=(330 60 $((WIDTH - 340)) $((HEIGHT - 70)))
}
font_size() { # keys that choose in the toolbar's Font Size menu
    opens_menu "the Font Size menu opens" -- xdotool mousemove --sync $((X + WIDTH - 208)) $((Y + 33)) click 1
    xdotool key "$@" Return
    wait_still "the main window after a Font Size" 0 0 "$WIDTH" "$HEIGHT"
}

# 2. Rows far shorter than the list measured them: in a narrow list (the sidebar dragged wide), Upcoming
#    scrolled at Font Size 24, then Font Size 10 chosen; there, and with the window widened.
resize_window 640 600
xdotool mousemove --sync $((X + 222)) $((Y + 410)) mousedown 1
for x in 260 320 400 500 600; do
    sleep 0.1
    xdotool mousemove --sync $((X + x)) $((Y + 410))
done
xdotool mouseup 1
wait_still "the sidebar dragged wide" 0 0 "$WIDTH" "$HEIGHT"
upcoming
xdotool mousemove --sync $((X + 450)) $((Y + 350))
for _ in $(seq 15); do
    xdotool click 5
    sleep 0.1
done
wait_still "Upcoming scrolled" 0 0 "$WIDTH" "$HEIGHT"
font_size Home
rows_to_the_bottom "Upcoming, scrolled at Font Size 24 in a narrow list, then Font Size 10"
resize_window 1270 770
rows_to_the_bottom "Upcoming at Font Size 10, widened"
# Back to the standard size, 13, the fourth of the menu.
font_size Home Down Down Down

# At 900 x 600, as the list was seen blank.
xdotool windowsize --sync "$window" 900 600
window_geometry "$window"
wait_still "the main window at 900 x 600" 0 0 "$WIDTH" "$HEIGHT"
list=(330 60 $((WIDTH - 340)) $((HEIGHT - 70)))

# 3. Upcoming from the sidebar's foot, at once and after a board, after Completed.
upcoming
rows_to_the_bottom "Upcoming, first opened"
click_at 80 216
upcoming
rows_to_the_bottom "Upcoming, opened after a board"
completed
rows_to_the_bottom "Completed, opened after Upcoming"
upcoming
rows_to_the_bottom "Upcoming, opened after Completed"

# 4. The window narrowed, Upcoming and Completed opened there, then the window widened to the screen.
resize_window 640 600
completed
upcoming
resize_window 1270 770
rows_to_the_bottom "Upcoming, widened"
completed
rows_to_the_bottom "Completed, widened"

quit_app
echo "1 passed, 0 failed"
