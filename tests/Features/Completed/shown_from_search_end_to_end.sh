#!/usr/bin/env bash
# End to end on a completed todo opened from the search: the real application under Xvfb with openbox, a
# private home and its own session bus. The Inbox holds "Target far away" and 60 other todos (written by
# another writer while the application is closed). The target is completed first, then the 60 others with
# Ctrl+A and Ctrl+Return, so it is the oldest completion, far below the rows Completed builds first. Ctrl+F,
# its words, Return: Completed comes up with the target's row selected and on the screen (the selection's
# fill shows in the list), and Ctrl+Return there restores the target alone.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }

target="select is_completed from entry where content = 'Target far away'"
others="select count(*) from entry where content like 'Other todo %' and is_completed = 1"

# 1. The store, written once by the application; then the target and 60 other todos on the Inbox.
write_store
{
    echo "BEGIN;"
    echo "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
          VALUES (X'5E1F00000000400080000000000A0000', 'todo', 'Target far away', 800000000, 800000000, 0, 0, $inbox);"
    for i in $(seq 1 60); do
        printf "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
                VALUES (X'5E1F00000000400080000000000A%04X', 'todo', 'Other todo %d', 800000000, 800000000, %d, 0, %d);\n" \
            "$i" "$i" "$i" "$inbox"
    done
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 61 todos" "select count(*) from entry where board_pk = $inbox and is_completed = 0" "61"

# 2. The target (the first row) completed with a click on its check box, then the others with Select All and
# Ctrl+Return.
start_app
click_at 350 162
expect "the target is completed" "$target" "1"
click_at 289 119
xdotool key --clearmodifiers ctrl+Return
expect "the 60 others are completed after it" "$others" "60"
expect "the target stays completed" "$target" "1"

# 3. Ctrl+F, the target's words, Return: Completed shows, its list scrolled to the target, which is
# selected: the selection's fill shows in the list.
after_change "Ctrl+F opens the search" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+f
after_change "the results show" "${detail[@]}" -- xdotool type --delay 30 'Target far away'
wait_still "the results" "${detail[@]}"
after_change "Return opens the result" "${detail[@]}" -- xdotool key Return
list=(262 170 700 500)
selection_fill=d0dbf4
wait_still "the Completed list" "${list[@]}"
grab opened
selection=$(python3 "$support_dir/screen.py" count "$home/opened.xwd" $((X + list[0])) $((Y + list[1])) \
    "${list[2]}" "${list[3]}" "$selection_fill" 6)
[ "$selection" -ge 4000 ] ||
    fail "no selected row shows in the Completed list ($selection pixels of the selection's fill)"
echo "ok: a selected row shows in the Completed list ($selection pixels of the selection's fill)"

# 4. Ctrl+Return restores the selected row: the target, and nothing else.
xdotool key --clearmodifiers ctrl+Return
expect "Ctrl+Return restored the target" "$target" "0"
expect "the others stay completed" "$others" "60"

quit_app
echo "1 passed, 0 failed"
