#!/usr/bin/env bash
# End to end on a todo's row: starts the real application under Xvfb with a private home and its own session
# bus, then, as a person would, types a todo into the composer, attaches a file with the row's attachment
# button (the file chooser driven by keys: the path typed, Return), and gives the todo a due time tomorrow
# and a reminder in the schedule editor (driven by Tab, Space and typed digits, saved with Return), checking
# the store after each step. Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

# Waits for a visible window of the application other than the main one (a dialog or a popover) and sets
# `popup` to it; the name, when given, must match the window's title.
wait_for_window() { # description [name pattern]
    popup=""
    for _ in $(seq "$(tries 10)"); do
        if [ $# -gt 1 ]; then
            popup=$(search_windows --onlyvisible --name "$2" 2>/dev/null | grep -vx "$window" | head -n1 || true)
        else
            popup=$(search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n1 || true)
        fi
        [ -n "$popup" ] && return 0
        sleep 0.1
    done
    echo "FAIL: $1 did not appear"
    cat "$log"
    exit 1
}
wait_until_gone() { # description
    for _ in $(seq "$(tries 10)"); do
        search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -qvx "$window" || return 0
        sleep 0.1
    done
    echo "FAIL: $1 did not close"
    cat "$log"
    exit 1
}

todo="content = 'Renew the passport'"
attachment="select count(*) from entry_attachment a join entry e on e.pk = a.entry_pk where e.$todo"
file=$home/passport-scan.txt
printf 'Passport scan 7f3a9c\n' >"$file"

start_app

# 1. A todo typed into the composer.
after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
xdotool type --delay 20 "Renew the passport"
xdotool key Return
expect "the todo is stored" "select count(*) from entry where $todo and type_raw_value = 'todo'" "1"
xdotool key Escape
wait_still "the board after the composer closed" 230 40 760 400

# 2. The attachment button at the first row's trailing end (the window is placed at 1000 x 700 at the
# screen's corner) opens the file chooser, whose file name field has the focus: the path typed, Return.
xdotool mousemove --sync $((X + 927)) $((Y + 162)) click 1
wait_for_window "the file chooser" '^Attach Files$'
wait_window_still "the file chooser" "$popup"
xdotool type --delay 10 "$file"
xdotool key Return
wait_until_gone "the file chooser"
expect "the file is attached to the todo" "$attachment" "1"
expect "the attachment holds the file's name and bytes" \
    "select instr(a.data, cast('passport-scan.txt' as blob)) > 0 and instr(a.data, cast('Passport scan 7f3a9c' as blob)) > 0
     from entry_attachment a join entry e on e.pk = a.entry_pk where e.$todo" "1"

# 3. The schedule button beside it opens the editor in a popover. Tab reaches its controls in order: the due
# toggle, Today, Tomorrow, In a week, the calendar, Include Time, the time, Time window, the reminder
# toggle. Return saves.
wait_still "the row after the attachment" 230 40 760 400
xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
wait_for_window "the schedule editor"
editor_keys() { xdotool key "$@" && wait_window_still "the schedule editor" "$popup"; }
wait_window_still "the schedule editor" "$popup"
editor_keys Tab space             # Due Date on
editor_keys Tab Tab space         # Tomorrow
editor_keys Tab Tab Tab space     # Include Time
xdotool key Tab                   # the due time
xdotool type --delay 50 1830
wait_window_still "the schedule editor" "$popup"
editor_keys Tab Tab space         # Reminder on
xdotool key Return
wait_until_gone "the schedule editor"
expect "the todo is due tomorrow at 18:30" \
    "select coalesce(due_day, 'none') || ' ' || strftime('%Y-%m-%d %H:%M', due_date + 978307200, 'unixepoch', 'localtime')
     from entry where $todo" "none $(date -d tomorrow +%Y-%m-%d) 18:30"
expect "the reminder lies between now and the due time" \
    "select reminder_date > strftime('%s', 'now') - 978307200 and reminder_date <= due_date from entry where $todo" "1"
expect "the attachment stayed" "$attachment" "1"

quit_app
echo "1 passed, 0 failed"
