#!/usr/bin/env bash
# End to end on typed times: starts the real application under Xvfb with a private home, once with a 24-hour
# locale (en_GB) and once with a 12-hour one (en_US), and types times through the X server as a keyboard
# does (xdotool sends Shift alone before ":" and releases it after): into a todo's schedule popover, Due Date
# and Include Time on, the Time field selected whole, then Save; and into Settings' default reminder time,
# selected whole; and into the reminder's date and time field. The todo's due time and reminder are checked
# in the store and the default in the preferences file. "am" and "pm" after a time are honoured on the
# 24-hour clock as on the 12-hour one: "7:45 pm" is 19:45 and "12:15 am" is 00:15 in every field.
# Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
application=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/schedule_popover_steps.sh"
source "$(dirname "$0")/../../Support/settings_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
due_time="select strftime('%H:%M', due_date + 978307200, 'unixepoch', 'localtime') from entry where $todo"
preferences=$XDG_CONFIG_HOME/varnik/preferences.json
# From the popover's top: the Due Date switch's row and the Include Time row, where the Time field stands at
# the right; with the Due Date off, the Reminder switch's row and its date and time field's row.
DUE_Y=57
TIME_Y=277
REMINDER_Y=106
REMINDER_FIELD_Y=167
reminder="select strftime('%Y-%m-%d %H:%M', reminder_date + 978307200, 'unixepoch', 'localtime') from entry where $todo"

save_schedule() { # what was typed
    xdotool mousemove --sync $((PX + PW - 50)) $((PY + PH - 32)) click 1
    wait_until "Save closes the popover after '$1' was typed" 10 -- popover_gone
}

# In the open popover: selects the whole Time field, types `text` and clicks Save; the stored due time is
# `expected`.
type_due_time() { # text, expected
    xdotool mousemove --sync $((PX + PW - 70)) $((PY + TIME_Y)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
    wait_window_still "the typed time" "$popup"
    save_schedule "$1"
    expect "$locale: '$1' typed into the Time field is stored as $2" "$due_time" "$2"
}

# In the open popover with the reminder on: types `text` into the reminder's field, selected whole or after a
# click in its text, and clicks Save; the stored reminder is `expected`.
type_reminder() { # whole|"after a click", text, expected
    xdotool mousemove --sync $((PX + 80)) $((PY + REMINDER_FIELD_Y)) click 1
    if [ "$1" = whole ]; then xdotool key --clearmodifiers ctrl+a; fi
    xdotool type --delay 40 "$2"
    wait_window_still "the typed reminder" "$popup"
    save_schedule "$2"
    expect "$locale: '$2' typed into the reminder ($1) is stored as $3" "$reminder" "$3"
}

default_minutes() {
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("defaultReminderMinutes", ""))' \
        "$preferences" 2>/dev/null || true
}
expect_default() { # description, expected
    local got=""
    for _ in $(seq "$(tries 5)"); do
        got=$(default_minutes)
        [ "$got" = "$2" ] && { echo "ok: $1"; return 0; }
        sleep 0.1
    done
    fail "$1: the preferences file holds '$got'"
}

# Opens Settings on its Notifications tab, selects the whole default reminder time and types `text`; the
# preferences file then holds `expected` minutes. Settings stays open.
type_default_time() { # text, expected
    # Settings stays open from the time before, with the keyboard in its field.
    if [ -z "${settings:-}" ] || ! xdotool getwindowname "$settings" >/dev/null 2>&1; then
        open_notification_settings
    fi
    # The time field, in the first row of the tab.
    xdotool mousemove --window "$settings" 230 90 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
    wait_window_still "the typed default reminder time" "$settings"
    expect_default "$locale: '$1' typed into the default reminder time is stored as $2 minutes" "$2"
}

# The application alone runs in `locale`; the tools keep the session's.
in_locale() { # locale
    unset LC_ALL LC_TIME
    varnik=$home/varnik-$1
    printf '#!/bin/sh\nLANG=%s exec "%s" "$@"\n' "$1" "$application" >"$varnik"
    chmod +x "$varnik"
    locale=$1
}

in_locale en_GB.UTF-8
start_app
add_todo
open_schedule
# The reminder's field: a whole date and time with "." in the time, then, after a click in the text, a time
# alone with ":".
xdotool mousemove --sync $((PX + PW - 33)) $((PY + REMINDER_Y)) click 1
wait_for_popover
type_reminder whole "17 Dec 2030, 08.00" "2030-12-17 08:00"
open_schedule
type_reminder "after a click" "7:05" "2030-12-17 07:05"
open_schedule
type_reminder "after a click" "7:45 pm" "2030-12-17 19:45"
open_schedule
type_reminder whole "17 Dec 2030, 12:15 am" "2030-12-17 00:15"
open_schedule
# Due Date on (its switch at the right of the section's header), then Include Time.
xdotool mousemove --sync $((PX + PW - 33)) $((PY + DUE_Y)) click 1
wait_for_popover
xdotool mousemove --sync $((PX + 26)) $((PY + TIME_Y)) click 1
wait_for_popover
type_due_time "9:05" "09:05"
open_schedule
type_due_time "18:30" "18:30"
open_schedule
type_due_time "7:45 pm" "19:45"
open_schedule
type_due_time "12:15 am" "00:15"
open_schedule
type_due_time "0:15 pm" "12:15"
type_default_time "07:45" 465
type_default_time "7:45 pm" 1185
type_default_time "12:15 am" 15
type_default_time "7:45 a.m." 465
quit_app
settings=""

in_locale en_US.UTF-8
start_app
open_schedule
# The due time is in the evening: a 12-hour time without a marker stays there.
type_due_time "11:45" "23:45"
open_schedule
type_due_time "1:45a" "01:45"
type_default_time "6:30" 390
type_default_time "7:45 pm" 1185
quit_app
echo "18 passed, 0 failed"
