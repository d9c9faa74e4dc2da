#!/usr/bin/env bash
# End to end through Upcoming and Completed: the real application under Xvfb with a private home and its own
# session bus. Three todos are typed on the Inbox; between two runs of the application another writer gives
# one a due day tomorrow, another a due day in ten days and completes the third three days ago. The first is
# completed with a click on its check box, found as the first row of Completed (the group of today heads the
# list, above the older day) and restored there with Ctrl+Return, then found as the first row of Upcoming
# (its "Next 3 days" section comes before the "Next 2 weeks" one) and completed there with Ctrl+Return. The
# store is checked after each step, and the other two todos must be untouched: a list in the wrong order
# would have acted on one of them. A right click on a row of Upcoming and of Completed opens its menu, which
# draws Delete's symbol in the red of a destructive item, as the sidebar's board menu does, and Escape closes
# it with nothing changed. Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

state="select is_completed from entry where content = 'Pay the rent'"

others="select group_concat(content || ':' || is_completed, ' ') from
        (select content, is_completed from entry where content in ('Renew the passport', 'Fix the bike') order by content)"
untouched="Fix the bike:1 Renew the passport:0"

# The first row of Upcoming and of Completed, from the window's top; a right click right of its text, where
# the row's own menu opens.
upcoming_row=190
completed_row=250
# Right-clicks a row at X, Y of the window and counts the red of a destructive item (Delete's trash) in the
# menu it opens; Escape closes the menu.
expect_red_delete() { # what, x, y
    local before menu red
    before=$(visible_windows)
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 3
    menu=$(new_window "$before") || { echo "FAIL: a right click on $1 opened no menu"; cat "$log"; exit 1; }
    wait_window_still "the menu of $1" "$menu"
    dump_window "$home/menu.xwd" -id "$menu"
    red=$(python3 "$support_dir/screen.py" count "$home/menu.xwd" 0 0 1000 1000 ff3b30 40)
    [ "$red" -ge 20 ] || { echo "FAIL: the menu of $1 draws Delete without the red of a destructive item" \
        "($red red pixels)"; exit 1; }
    echo "ok: the menu of $1 draws Delete red ($red red pixels)"
    xdotool key Escape
    wait_until "Escape closes the menu of $1" 5 -- menu_closed "$before"
}
menu_closed() { [ "$(visible_windows)" = "$1" ]; }
# Whether Upcoming shows nothing below its first row.
one_upcoming_row() {
    grab upcoming
    [ "$(region_lines upcoming $((X + 250)) $((Y + 240)) 700 300)" = 0 ]
}

# 1. Three todos typed on the Inbox, one after the other; then, while the application is closed, one is due
# tomorrow, one in ten days and one was completed three days ago.
start_app
after_change "Ctrl+Shift+T opens the todo composer" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+shift+t
for text in "Pay the rent" "Renew the passport" "Fix the bike"; do
    xdotool type --delay 20 "$text"
    xdotool key Return
    expect "'$text' is stored" "select count(*) from entry where content = '$text'" "1"
done
xdotool key Escape
expect "the todos are stored" "select count(*) from entry where content in ('Pay the rent', 'Renew the passport', 'Fix the bike')" "3"
quit_app
now=$(($(date +%s) - 978307200))
sqlite3 "$store" "update entry set due_day = $(date -d tomorrow +%Y%m%d) where content = 'Pay the rent';
                  update entry set due_day = $(date -d '10 days' +%Y%m%d) where content = 'Renew the passport';
                  update entry set is_completed = 1, completed_at = $now - 3 * 86400 where content = 'Fix the bike';"

# 2. Completed on its board with a click on its check box.
start_app
click_at 352 160
expect "the todo is completed on its board" "$state" "1"

# 3. Completed in the sidebar's foot, then the pane takes the keys: Down selects the first row (completed
# today, so it heads the list) and Ctrl+Return restores it.
click_at 80 637
click_at 700 95
after_change "Down selects the first completed row" "${detail[@]}" -- xdotool key Down
xdotool key --clearmodifiers ctrl+Return
expect "Completed restored it" "$state" "0"
expect "the older completed todo stays completed" "$others" "$untouched"

# 4. Upcoming: the todo due tomorrow heads the list, above the one due in ten days; Down selects it and
# Ctrl+Return completes it.
click_at 80 602
click_at 700 95
after_change "Down selects the first upcoming row" "${detail[@]}" -- xdotool key Down
xdotool key --clearmodifiers ctrl+Return
expect "Upcoming completed it" "$state" "1"
expect "the todo due later stays open" "$others" "$untouched"

# 5. The row menus: a right click on Upcoming's first row (the todo due in ten days), then on Completed's first
# row (the todo just completed). Upcoming shows a todo completed there for a moment, taking no clicks: the
# right click waits until it has gone and the todo due in ten days heads the list alone.
wait_until "the completed todo leaves Upcoming" 10 -- one_upcoming_row
expect_red_delete "Upcoming's first row" 700 "$upcoming_row"
click_at 80 637
expect_red_delete "Completed's first row" 700 "$completed_row"
expect "the menus' Escape left the todos as they were" "$state; $others" "$(printf '1\n%s' "$untouched")"

quit_app
echo "1 passed, 0 failed"
