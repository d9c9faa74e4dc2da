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

# The word wraps inside the row: several lines in the text's column, left of the completion times.
lines=$(region_lines completed $((X + 290)) $((Y + 222)) 625 110)
[ "$lines" -ge 3 ] || fail "the long word shows on $lines line(s), not wrapped inside the row"
echo "ok: the long word wraps to $lines lines"
times_shown() { # the grab's name: each row's completion time at the pane's right edge, its check mark at the left
    for top in 220 358; do
        [ "$(region_lines "$1" $((X + 925)) $((Y + top)) 42 16)" -ge 1 ] || return 1
        [ "$(region_count "$1" $((X + 262)) $((Y + top + 2)) 18 16 34c759 40)" -ge 40 ] || return 1
    done
}
times_shown completed || fail "a completion time or a check mark is out of view"
echo "ok: both completion times and check marks are in view"
# No sideways scroll bar along the list's foot.
no_scroll_bar() { python3 -c "import sys; sys.exit(float(sys.argv[1]) >= 0.3)" "$(region_line "$1" $((X + 256)) $((Y + 640)) 712 40)"; }
no_scroll_bar completed || fail "the list shows a sideways scroll bar"
echo "ok: no sideways scroll bar"

# 3. The selection moved through the rows, down and back up: the list never scrolls sideways.
click_at 600 380
for key in Up Down Up Up Down; do
    xdotool key "$key"
    wait_still "the list after $key" 230 40 760 640
done
grab moved
times_shown moved || fail "moving the selection scrolled the list sideways"
no_scroll_bar moved || fail "the list shows a sideways scroll bar after the selection moved"
echo "ok: the list stays in place as the selection moves"

quit_app
echo "1 passed, 0 failed"
