#!/usr/bin/env bash
# End to end on a board: starts the real application under Xvfb with a private home and its own session bus,
# then, as a person would, types a todo into the composer (Ctrl+Shift+T, text, Return), completes it with a
# click on its check box, types a text entry, deletes it with Delete and brings it back with Ctrl+Z,
# checking the store after each step. Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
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

# 2. Completed with a click on its check box. The window is placed at 1000 x 700 at the screen's corner, so the
# first row's completion box (after the row's own check box, handle and insert menu) has a known place. The
# closed composer's place goes and the row settles there before the click.
wait_still "the board after the composer closed" "${board[@]}"
xdotool mousemove --sync $((X + 352)) $((Y + 160)) click 1
expect "the todo is completed" "select is_completed from entry where content = 'Buy milk'" "1"

# 3. A text entry, deleted with Delete, back with Ctrl+Z.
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
