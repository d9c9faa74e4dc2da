#!/usr/bin/env bash
# End to end on what stays in view as editing moves on and rows go: the real application under Xvfb with
# openbox, a private home and its own session bus, on a store filled by another writer.
# - The Inbox holds 160 entries; at Font Size 13 and again at 24, Escape and Ctrl+Shift+N open the composer
#   at the end. "far A", Return, "far B", Return, "far C": typing into each next composer changes its line
#   alone and scrolls nothing, so each showed whole. Then a table from the "/" menu of a new composer: going
#   to its last cell and typing there scrolls nothing, so the composer showed the whole table.
# - Completed lists a todo of exactly 10,000 characters first in Today, then 30 todos of today and 30 of
#   yesterday; Upcoming lists a todo of 10,000 characters first among 60 overdue ones. A click on the long
#   todo and Ctrl+Return (Completed: restore) or Delete (both panes) select the next row: Escape then changes
#   the list (the highlight of the selected row goes), so the selected row was on the screen. Then the same
#   for Delete on an ordinary row, the first of Completed.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"
# The board's list reaches down to the window's foot.
board=(230 40 760 640)

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}

# 1. The store, written once by the application; then, while it is closed, 160 entries on the Inbox, the
# completed todos and the overdue ones, on another board.
write_store
long=$(ten_thousand_characters)
[ "${#long}" = 10000 ] || fail "the long todo is not 10,000 characters"
now=$(($(date +%s) - 978307200))
{
    echo "BEGIN;"
    long_board_sql "$inbox" 160 6E1F0000000040008000000000
    # Completed today a minute apart after the long one, then yesterday.
    for i in $(seq 1 60); do
        ago=$((120 + 60 * i))
        [ "$i" -gt 30 ] && ago=$((86400 + 60 * i))
        printf "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, completed_at, board_pk)
                VALUES (X'6E1F000000004000800000000002%04X', 'todo', 'Done todo %d', 800000000, 800000000, %d, 1, %d,
                        (SELECT pk FROM board WHERE name = 'Later'));\n" "$i" "$i" "$((100 + i))" "$((now - ago))"
        printf "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, due_day, board_pk)
                VALUES (X'6E1F000000004000800000000003%04X', 'todo', 'Overdue todo %d', 800000000, 800000000, %d, 0, 20200102,
                        (SELECT pk FROM board WHERE name = 'Later'));\n" "$i" "$i" "$((200 + i))"
    done
    echo "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, completed_at, board_pk)
          VALUES (X'6E1F0000000040008000000000040001', 'todo', '$long', 800000000, 800000000, 99, 1, $((now - 60)),
                  (SELECT pk FROM board WHERE name = 'Later'));"
    echo "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, due_day, board_pk)
          VALUES (X'6E1F0000000040008000000000040002', 'todo', '$long', 800000000, 800000000, 199, 0, 20200101,
                  (SELECT pk FROM board WHERE name = 'Later'));"
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 160 entries" "select count(*) from entry where board_pk = $inbox" "160"

# How many pixels of the board changed between two grabs.
board_changed() {
    python3 "$support_dir/screen.py" differ "$home/$1.xwd" "$home/$2.xwd" \
        $((X + board[0])) $((Y + board[1])) "${board[2]}" "${board[3]}"
}
# Types text into what has the keys; the board must change its line alone: a scroll moves every row.
type_in_view() { # what, text
    grab typed_before
    xdotool type --delay 30 "$2"
    settle
    grab typed_after
    local changed
    changed=$(board_changed typed_after typed_before)
    [ "$changed" -lt 15000 ] || fail "typing into $1 scrolled the board ($changed pixels changed): it was out of view"
    echo "ok: $1 showed whole ($changed pixels changed)"
}

# 2. At each Font Size: the composer after each Return, then a table from the "/" menu.
for points in 13 24; do
    printf '{"showsMenuBarExtra":false,"fontSize":%d}\n' "$points" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    settle
    xdotool key Escape
    settle
    after_change "Ctrl+Shift+N opens the composer" "${board[@]}" -- xdotool key --clearmodifiers ctrl+shift+n
    settle
    type_in_view "the composer at the end ($points pt)" "far A"
    keys Return
    settle
    type_in_view "the composer after the first Return ($points pt)" "far B"
    keys Return
    settle
    type_in_view "the composer after the second Return ($points pt)" "far C"
    expect "the lines typed are saved in order ($points pt)" \
        "select group_concat(content, '|') from (select content from entry where content like 'far %' order by sort_order)" \
        "far A|far B"
    keys Escape
    settle
    expect "the last line is saved as the composer closes ($points pt)" \
        "select count(*) from entry where content = 'far C'" "1"
    after_change "Ctrl+Shift+N opens the composer" "${board[@]}" -- xdotool key --clearmodifiers ctrl+shift+n
    settle
    after_change "the / menu opens" "${board[@]}" -- xdotool type "/"
    settle
    keys Down Down Down Return
    settle
    grab typed_before
    xdotool key --clearmodifiers ctrl+End
    xdotool type "Q"
    settle
    grab typed_after
    changed=$(board_changed typed_after typed_before)
    [ "$changed" -lt 15000 ] ||
        fail "typing into the table's last cell scrolled the board ($changed pixels changed, $points pt): the table was cut"
    echo "ok: the composer showed the whole table ($changed pixels changed, $points pt)"
    xdotool key Escape
    settle
    quit_app
    sqlite3 -cmd ".timeout 5000" "$store" "delete from entry where content like 'far %';" ||
        fail "the lines typed were not removed"
done

# 3. A removal in Completed and Upcoming: the next row is selected and shown. Escape drops the selection,
# which changes the list only where the selected row shows.
list=(230 180 760 500)
selection_shown() { # what
    wait_still "the list after the removal" "${list[@]}"
    grab selected
    xdotool key Escape
    wait_still "the list after Escape" "${list[@]}"
    grab unselected
    local changed
    changed=$(python3 "$support_dir/screen.py" differ "$home/selected.xwd" "$home/unselected.xwd" \
        $((X + list[0])) $((Y + list[1])) "${list[2]}" "${list[3]}")
    [ "$changed" -ge 2000 ] || fail "after $1 the newly selected row is not on the screen ($changed pixels changed by Escape)"
    echo "ok: after $1 the newly selected row shows ($changed pixels changed by Escape)"
}
printf '{"showsMenuBarExtra":false}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
click_at 80 637
wait_still "Completed" "${list[@]}"
click_at 600 450
xdotool key --clearmodifiers ctrl+Return
expect "the long todo is restored" "select is_completed from entry where id = X'6E1F0000000040008000000000040001'" "0"
selection_shown "restoring the long todo"
# Down selects the first row, an ordinary one.
keys Down
xdotool key Delete
expect "the first row is deleted" "select count(*) from entry where content like 'Done todo %'" "59"
selection_shown "deleting an ordinary row"
click_at 80 602
wait_still "Upcoming" "${list[@]}"
click_at 600 450
xdotool key Delete
expect "the long overdue todo is deleted" "select count(*) from entry where id = X'6E1F0000000040008000000000040002'" "0"
selection_shown "deleting the long todo in Upcoming"
quit_app
echo "1 passed, 0 failed"
