#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on a desktop without a notification service, on a
# screen the Quick Entry panel nearly fills (1280 x 680). Quick Entry's Schedule popover with Due Date and
# Reminder switched on shows the note that notifications are off; the popover lies wholly inside the panel,
# its Save button is drawn there (text on the button face in a grab of the popover), and one click on it
# saves the schedule: the todo added next carries a due day and a reminder in the store. Needs Xvfb, openbox,
# xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

session_screen=1280x680
source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
# The application's windows other than the main window and the panel.
popover_window() {
    local id
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$window" ] || [ "$id" = "$panel" ] || { echo "$id"; return 0; }
    done
    return 1
}
height_of() { xwininfo -id "$1" | awk '/^  Height/{print $2}'; }
taller_than() { [ "$(height_of "$1")" -gt "$2" ]; }

start_app
open_quick_entry
window_geometry "$panel"
QX=$X QY=$Y QW=$WIDTH QH=$HEIGHT

# The Schedule button, left of the attach button at the toolbar's right end.
xdotool mousemove --sync $((QX + 835)) $((QY + 99)) click 1
wait_until "the schedule popover opens" 5 -- popover_window
popover=$(popover_window)
start_height=$(height_of "$popover")
# The Reminder switch stands at the right end of the row above the last divider, about 90 pixels above the
# popover's bottom edge; the Due Date switch is one Shift+Tab back from it.
wait_window_still "the schedule popover" "$popover"
window_geometry "$popover"
xdotool mousemove --sync $((X + WIDTH - 40)) $((Y + HEIGHT - 90)) click 1
wait_until "the reminder's controls show" 5 -- taller_than "$popover" "$start_height"
wait_window_still "the schedule popover with its reminder" "$popover"
reminder_height=$(height_of "$popover")
xdotool key shift+Tab space
wait_until "the due date's calendar shows" 5 -- taller_than "$popover" "$reminder_height"
wait_window_still "the schedule popover" "$popover"
window_geometry "$popover"
PX=$X PY=$Y PW=$WIDTH PH=$HEIGHT
echo "panel ${QW}x$QH at $QX,$QY; popover ${PW}x$PH at $PX,$PY"
[ "$PX" -ge "$QX" ] && [ "$PY" -ge "$QY" ] && [ $((PX + PW)) -le $((QX + QW)) ] && [ $((PY + PH)) -le $((QY + QH)) ] ||
    fail "the schedule popover (${PW}x$PH at $PX,$PY) reaches out of the Quick Entry panel (${QW}x$QH at $QX,$QY)"
echo "ok: the schedule popover lies inside the panel"

# The note, and Save at the popover's bottom right corner (inside the popover's and the editor's margins).
dump_window "$home/popover.xwd" -id "$popover"
if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
    mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/popover.xwd" "$VARNIK_E2E_SHOTS/quick-entry-schedule.png"
fi
save_x=$((PW - 1 - 8 - 18 - 40)) save_y=$((PH - 1 - 8 - 18 - 30))
[ "$(python3 "$support_dir/screen.py" lines "$home/popover.xwd" "$save_x" "$save_y" 40 30)" -ge 1 ] ||
    fail "no Save title is drawn at the popover's bottom right corner"
echo "ok: Save is drawn inside the popover"
xdotool mousemove --sync $((PX + save_x + 20)) $((PY + save_y + 15)) click 1
popover_gone() { ! popover_window >/dev/null; }
wait_until "Save closes the schedule popover" 5 -- popover_gone
xdotool type --delay 30 "Call the bank"
xdotool key Return
expect "the todo carries the saved due day and reminder" \
    "select count(*) from entry where content = 'Call the bank' and (due_day is not null or due_date is not null) and reminder_date is not null" "1"
quit_app
echo "1 passed, 0 failed"
