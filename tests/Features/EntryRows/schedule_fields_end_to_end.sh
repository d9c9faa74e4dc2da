#!/usr/bin/env bash
# End to end on a refused reminder in a todo's schedule popover: starts the real application under Xvfb with a
# private home and its own session bus, opens a todo's schedule button, turns the reminder on, types a date
# with an hour past the day ("25:00") and presses Tab: the field's text turns red and Save waits. Then the
# field's calendar is opened with a click on its arrow: its days are not drawn in the refusal's red. A day
# picked there gives the field a moment: the red goes, Save takes it, and the store holds a reminder on that
# day. The calendar is opened and closed once before, so that it exists before the field turns red. Needs Xvfb, xdotool, xwd and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/schedule_popover_steps.sh"

# From the popover's top, with the Due Date off: the Reminder switch's row and the date and time field's row.
SWITCH_Y=106
FIELD_Y=167
REFUSED=ff3b30

grab_popover() { # name
    dump_window "$home/$1.xwd" -id "$popup"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
# The calendar: a shown window of the application besides the main window and the popover.
calendar_window() { search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx -e "$window" -e "$popup" | head -n1; }
calendar_shown() { [ -n "$(calendar_window)" ]; }
calendar_gone() { ! calendar_shown; }
# Pixels in the refusal's red in the field's row of the popover.
field_red() {
    grab_popover schedule-fields-field
    region_count schedule-fields-field 10 $((FIELD_Y - 12)) $((PW - 20)) 24 "$REFUSED" 40
}

printf '{"showsMenuBarExtra":false,"appearance":"light"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
add_todo
open_schedule
xdotool mousemove --sync $((PX + PW - 33)) $((PY + SWITCH_Y)) click 1
wait_for_popover

# The calendar opened and closed once before anything is typed: made while the field is plain.
xdotool mousemove --sync $((PX + PW - 30)) $((PY + FIELD_Y)) click 1
wait_until "a click on the field's arrow opens its calendar" 10 -- calendar_shown
xdotool key Escape
wait_until "Escape closes the calendar" 10 -- calendar_gone

xdotool mousemove --sync $((PX + 80)) $((PY + FIELD_Y)) click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "17 Dec 2026, 25:00"
xdotool key Tab
wait_window_still "the refused reminder" "$popup"
grab_popover schedule-fields-refused
red=$(field_red)
[ "$red" -gt 20 ] || { echo "FAIL: the refused reminder is not drawn red ($red red pixels in its row)"; cat "$log"; exit 1; }
echo "ok: the refused reminder is drawn red"

# The field's arrow, at its right end, opens its calendar.
xdotool mousemove --sync $((PX + PW - 30)) $((PY + FIELD_Y)) click 1
wait_until "a click on the field's arrow opens its calendar" 10 -- calendar_shown
calendar=$(calendar_window)
wait_window_still "the calendar" "$calendar"
window_geometry "$calendar"
CX=$X CY=$Y
window_geometry "$window"
dump_window "$home/schedule-fields-calendar.xwd" -id "$calendar"
[ -z "${VARNIK_E2E_SHOTS:-}" ] ||
    python3 "$support_dir/screen.py" png "$home/schedule-fields-calendar.xwd" "$VARNIK_E2E_SHOTS/schedule-fields-calendar.png"
# The days from Monday to Friday (the weekend's are drawn in a red of the calendar's own).
red=$(region_count schedule-fields-calendar 0 40 150 108 "$REFUSED" 40)
[ "$red" -le 2 ] || { echo "FAIL: the calendar's days are drawn in the refusal's red ($red pixels)"; cat "$log"; exit 1; }
echo "ok: the calendar's days keep their colour while the field is refused"

# The next month (the arrow at the calendar's top right), then the Wednesday of its third week: a day in
# the future whatever today is.
xdotool mousemove --sync $((CX + 218)) $((CY + 10)) click 1
wait_window_still "the next month" "$calendar"
xdotool mousemove --sync $((CX + 85)) $((CY + 86)) click 1
wait_until "a picked day closes the calendar" 10 -- calendar_gone
wait_window_still "the field after the pick" "$popup"
red=$(field_red)
[ "$red" -eq 0 ] || { echo "FAIL: the field stays red after a day was picked in its calendar ($red red pixels)"; cat "$log"; exit 1; }
echo "ok: a picked day takes the red from the field"
xdotool mousemove --sync $((PX + PW - 50)) $((PY + PH - 32)) click 1
wait_until "Save takes the picked day and closes the popover" 10 -- popover_gone
expect "the stored reminder falls on the picked Wednesday" \
    "select strftime('%w', reminder_date + 978307200, 'unixepoch', 'localtime') from entry where $todo" "3"
quit_app
echo "1 passed, 0 failed"
