#!/usr/bin/env bash
# End to end: the real application under Xvfb with a private home and session bus, on the demo store plus
# one entry with accents at the top of Work. A board is created from the sidebar and renamed from its menu;
# the entry is dragged by its handle from Work's page onto the new board in the sidebar; then Ctrl+F, a
# search for the entry by its words without accents in capitals, and Return opens the result's board (the
# new one). Checks the store and the remembered board. Needs Xvfb, xdotool and sqlite3: without them it
# fails.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
fail() {
    echo "FAIL: $1"
    echo "boards: $(sqlite3 "$store" "SELECT name FROM board" 2>&1 | tr '\n' '|')"
    cat "$log" 2>/dev/null || true
    exit 1
}

QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || fail "the demo store was not written"
sql() { sqlite3 -cmd ".timeout 5000" "$store" "$1"; }
work_pk=$(sql "SELECT pk FROM board WHERE name = 'Work';")
sql "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
     VALUES (X'5E1F0000000040008000000000000001', 'todo', 'Crème brûlée für Zoë', 800000000, 800000000, -1, 0, $work_pk);"
printf '{"showsMenuBarExtra":false}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

clock_ms
QT_QPA_PLATFORM=xcb "$varnik" >"$log" 2>&1 &
app=$!
track "$app"
wait_main_window "$now_ms"
xdotool windowsize --sync "$window" 900 600 && xdotool windowmove --sync "$window" 0 0
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
window_geometry "$window"
wait_still "the main window after it opened" 0 0 "$WIDTH" "$HEIGHT"

# The row under a point of the sidebar, found by looking for a name in the store's order: the sidebar lists
# the four demo boards, then "New Board" (rows of 35 points from 216 at this size).
row_y() { echo $((216 + 35 * $1)); }
# Waits until a window with this title is shown and has the keyboard, so typing never starts early.
wait_window() {
    local found=""
    for _ in $(seq "$(tries 10)"); do
        found=$(search_windows --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || return 1
    xdotool windowfocus --sync "$found" 2>/dev/null || true
    wait_window_still "$1" "$found"
}
wait_for() { # SQL that must answer 1
    for _ in $(seq "$(tries 5)"); do [ "$(sql "$1")" = 1 ] && return 0; sleep 0.1; done
    return 1
}

# Create a board from the sidebar. Its name is typed in plain ASCII: xdotool types a letter its keymap lacks
# through a key bound for an instant, which a busy application may read after the binding is gone.
xdotool mousemove --window "$window" 80 "$(( $(row_y 4) + 6 ))" click 1
wait_window 'New Board' || fail "the New Board dialog did not open"
xdotool type --delay 30 'Cafe & Deja'
xdotool key Return
wait_for "SELECT count(*) FROM board WHERE name = 'Cafe & Deja';" || fail "the board was not created"

# Rename it from its context menu (Move Down is disabled on the last board: Rename is the fourth item).
after_change "the board's context menu opens" 60 "$(row_y 4)" 250 200 -- \
    xdotool mousemove --window "$window" 80 "$(row_y 4)" click 3
xdotool key Down Down Down Down Return
wait_window 'Rename Board' || fail "the Rename Board dialog did not open"
xdotool key ctrl+a
xdotool type --delay 30 'Cafe & Deja Vu'
xdotool key Return
wait_for "SELECT count(*) FROM board WHERE name = 'Cafe & Deja Vu';" || fail "the board was not renamed"

# Open Work (the second board) and drag the entry, its first row, by the handle that shows on hover onto the
# new board, the sidebar's fifth row. The pointer moves in steps, as a hand does.
xdotool mousemove --window "$window" 80 "$(row_y 1)" click 1
wait_still "the Work board" 0 0 "$WIDTH" "$HEIGHT"
entry_y=162 handle_x=295
after_change "the row shows its handle under the pointer" 230 $((entry_y - 20)) 100 40 -- \
    xdotool mousemove --window "$window" 400 $entry_y
xdotool mousemove --window "$window" $handle_x $entry_y
wait_still "the row under the handle" 230 $((entry_y - 20)) 600 40
# The rest of the drag is paced as a hand moves, not waiting for anything.
xdotool mousedown 1
sleep 0.2
target_y=$(row_y 4)
for x in 285 270 250 220 180 140 100 80; do
    xdotool mousemove --window "$window" $x $((entry_y + (target_y - entry_y) * (handle_x - x) / (handle_x - 80)))
    sleep 0.1
done
xdotool mousemove --window "$window" 80 $((target_y + 2))
sleep 0.3
xdotool mouseup 1
wait_for "SELECT count(*) FROM entry e JOIN board b ON b.pk = e.board_pk
          WHERE e.content LIKE 'Cr%me br%' AND b.name = 'Cafe & Deja Vu';" ||
    fail "the entry was not moved onto the new board"
new_id=$(sql "SELECT hex(id) FROM board WHERE name = 'Cafe & Deja Vu';")

# Search by words without their accents, in capitals, and open the result: the new board now holds it. (Without a window manager the
# main window gets the keyboard back only when asked.)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
after_change "Ctrl+F opens search" 230 0 660 300 -- xdotool key --clearmodifiers ctrl+f
wait_still "the search pane" 230 0 660 300
after_change "the results show" 230 60 660 300 -- xdotool type --delay 30 'CREME BRULEE'
wait_still "the results" 230 60 660 300
xdotool key Return
for _ in $(seq "$(tries 5)"); do
    grep -qi "$new_id" <(tr -d '-' <"$XDG_CONFIG_HOME/varnik/preferences.json") && break
    sleep 0.1
done
grep -qi "$new_id" <(tr -d '-' <"$XDG_CONFIG_HOME/varnik/preferences.json") ||
    fail "the search result did not open its board"

xdotool key --clearmodifiers ctrl+q
for _ in $(seq "$(tries 30)"); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Ctrl+Q did not quit"
echo "1 passed, 0 failed"
