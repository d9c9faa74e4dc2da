#!/usr/bin/env bash
# End to end through Upcoming and Completed: the real application under Xvfb with a private home and its own
# session bus. A todo typed on the Inbox is given a due day (between two runs of the application, by another
# writer), completed with a click on its check box, found as the first row of Completed and restored there
# with Ctrl+Return, then found as the first row of Upcoming and completed there with Ctrl+Return, checking the
# store after each step. Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

# A click at a point of the window (placed at 1000 x 700 in the screen's corner).
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; sleep 0.6; }

state="select is_completed from entry where content = 'Pay the rent'"

# 1. A todo typed on the Inbox, then given a due day for tomorrow while the application is closed.
start_app
xdotool key --clearmodifiers ctrl+shift+t
sleep 0.5
xdotool type --delay 20 "Pay the rent"
xdotool key Return
sleep 0.5
xdotool key Escape
expect "the todo is stored" "select count(*) from entry where content = 'Pay the rent'" "1"
quit_app
sqlite3 "$store" "update entry set due_day = $(date -d tomorrow +%Y%m%d) where content = 'Pay the rent'"

# 2. Completed on its board with a click on its check box.
start_app
click_at 352 160
expect "the todo is completed on its board" "$state" "1"

# 3. Completed in the sidebar's foot, then the pane takes the keys: Down selects the first row (completed
# today, so it heads the list) and Ctrl+Return restores it.
click_at 80 637
click_at 700 95
xdotool key Down
sleep 0.3
xdotool key --clearmodifiers ctrl+Return
expect "Completed restored it" "$state" "0"

# 4. Upcoming: the todo due tomorrow is its only row; Down selects it and Ctrl+Return completes it.
click_at 80 602
click_at 700 95
xdotool key Down
sleep 0.3
xdotool key --clearmodifiers ctrl+Return
expect "Upcoming completed it" "$state" "1"

quit_app
echo "1 passed, 0 failed"
