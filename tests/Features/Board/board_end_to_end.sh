#!/usr/bin/env bash
# End to end on a board: starts the real application under Xvfb with a private home and its own session bus,
# then, as a person would, types two todos into the composer (Ctrl+Shift+T, text, Return), moves the second
# above the first with Ctrl+Shift+Up (openbox, like other window managers, keeps Alt+Shift and Ctrl+Alt
# arrows for itself), completes the first row with a click on its check box and sees it completed (green
# circle with its check mark, text struck through) before it leaves, types a text entry, deletes it with
# Delete and brings it back with Ctrl+Z, checking the store after each step. Needs Xvfb, xdotool and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

start_app

# The board's part of the window, right of the sidebar: where each step shows.
board=(230 40 760 400)

# 1. A todo typed into the composer.
after_change "Ctrl+Shift+T opens the todo composer" "${board[@]}" -- xdotool key --clearmodifiers ctrl+shift+t
xdotool type --delay 20 "Buy milk"
xdotool key Return
expect "the todo is stored" "select count(*) from entry where content = 'Buy milk' and is_completed = 0" "1"
xdotool key Escape

# 2. A second todo, moved above the first by keyboard: the closed composer leaves its entry selected.
order="select group_concat(content, '|') from (select content from entry where is_completed = 0 order by sort_order)"
wait_still "the board after the composer closed" "${board[@]}"
after_change "Ctrl+Shift+T opens the todo composer again" "${board[@]}" -- xdotool key --clearmodifiers ctrl+shift+t
xdotool type --delay 20 "Call mom"
xdotool key Return
expect "the second todo is stored below the first" "$order" "Buy milk|Call mom"
xdotool key Escape
wait_still "the board after the second composer closed" "${board[@]}"
xdotool key --clearmodifiers ctrl+shift+Up
expect "Ctrl+Shift+Up moved it above" "$order" "Call mom|Buy milk"
xdotool key --clearmodifiers ctrl+shift+Down
expect "Ctrl+Shift+Down moved it back below" "$order" "Buy milk|Call mom"

# 3. Completed with a click on its check box. The window is placed at 1000 x 700 at the screen's corner, so the
# first row's completion box (after the row's own check box, handle and insert menu) has a known place. The
# rows settle before the click. A just-completed todo shows its completed look for a moment (half a second)
# before it leaves: its circle filled green with a white check mark, and a line drawn through its text. How
# soon after the click that shows depends on the machine's load, so the window is grabbed as fast as it can
# be from the click until a second after the store has the completion, and one of those grabs must show it.
wait_still "the board after the moves" "${board[@]}"
circle_x=351 circle_y=162
completed() { [ "$(query "select is_completed from entry where content = 'Buy milk'")" = 1 ]; }
millis() { echo $(($(date +%s%N) / 1000000)); }
xdotool mousemove --sync $((X + circle_x)) $((Y + circle_y)) click 1
frames=0 stored_at=""
while [ "$frames" -lt 60 ]; do
    frames=$((frames + 1))
    dump_window "$home/completed-$frames.xwd" -id "$window"
    [ -z "$stored_at" ] && completed && stored_at=$(millis)
    [ -n "$stored_at" ] && [ $(($(millis) - stored_at)) -ge 1000 ] && break
done
shown="" best="none"
for frame in $(seq "$frames"); do
    grabbed=$home/completed-$frame.xwd
    green=$(python3 "$support_dir/screen.py" count "$grabbed" $((circle_x - 7)) $((circle_y - 7)) 15 15 34c759 40)
    mark=$(python3 "$support_dir/screen.py" count "$grabbed" $((circle_x - 4)) $((circle_y - 4)) 9 9 ffffff 40)
    if [ "$green" -ge 60 ] && [ "$mark" -ge 4 ]; then
        shown=$grabbed
        break
    fi
    best="green $green, white $mark"
done
[ -n "$shown" ] ||
    { echo "FAIL: no check mark in $frames grabs after the click (the last: $best)"; cat "$log"; exit 1; }
echo "ok: the completed todo shows its check mark"
struck=$(python3 "$support_dir/screen.py" line "$shown" $((circle_x + 22)) $((circle_y - 9)) 40 19)
[ "$struck" = "1.00" ] ||
    { echo "FAIL: the completed todo's text is not struck through (best line $struck)"; cat "$log"; exit 1; }
echo "ok: the completed todo is struck through"
rm -f "$home"/completed-*.xwd
expect "the todo is completed" "select is_completed from entry where content = 'Buy milk'" "1"

# 4. A text entry, deleted with Delete, back with Ctrl+Z.
wait_still "the board after the completion" "${board[@]}"
after_change "Ctrl+N opens the text composer" "${board[@]}" -- xdotool key --clearmodifiers ctrl+n
xdotool type --delay 20 "Delete me"
xdotool key Return
expect "the text entry is stored" "select count(*) from entry where content = 'Delete me'" "1"
xdotool key Escape
# The closed composer's entry is selected in the list before the key comes.
wait_still "the board after the text composer closed" "${board[@]}"
xdotool key Delete
expect "Delete removed the entry" "select count(*) from entry where content = 'Delete me'" "0"
xdotool key --clearmodifiers ctrl+z
expect "Ctrl+Z brought it back" "select count(*) from entry where content = 'Delete me'" "1"
expect "the completed todo stays completed" "select is_completed from entry where content = 'Buy milk'" "1"

quit_app
echo "1 passed, 0 failed"
