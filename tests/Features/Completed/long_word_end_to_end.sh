#!/usr/bin/env bash
# End to end: a completed todo whose text is one word of 250 characters (a pasted web address) in Completed,
# on the real application under Xvfb with a private home and its own session bus. The word wraps inside the
# row, so the list shows no sideways scroll bar and the completion time of each row stays at the pane's
# right edge, also after the selection moved through the rows. Needs Xvfb, xdotool and sqlite3: without
# them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }

word="https://example.org/$(printf 'a%.0s' $(seq 230))"
detail=(230 40 760 400)

# 1. Two todos typed on the Inbox, the first one the long word; completed by another writer while the
# application is closed, a minute apart.
start_app
after_change "Ctrl+Shift+T opens the todo composer" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+shift+t
for text in "$word" "Water the plants"; do
    xdotool type --delay 5 "$text"
    xdotool key Return
    expect "the todo is stored" "select count(*) from entry where content = '$text'" "1"
done
xdotool key Escape
quit_app
now=$(($(date +%s) - 978307200))
sqlite3 "$store" "update entry set is_completed = 1, completed_at = $now where content = '$word';
                  update entry set is_completed = 1, completed_at = $now - 60 where content = 'Water the plants';"

# 2. Completed, from the sidebar's foot.
start_app
click_at 80 637
grab completed
