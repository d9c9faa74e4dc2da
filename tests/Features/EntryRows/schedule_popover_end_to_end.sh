#!/usr/bin/env bash
# End to end on a todo's schedule popover: starts the real application under Xvfb with a private home and its
# own session bus (no notification service on it, so notifications are denied), then, as a person would, opens a todo's schedule
# button, turns the reminder on, clicks into its date and time field, selects all, types a date and time and clicks Save once: the reminder is stored
# and the popover closes. Each time, before Save, the popover's bottom margin and border are checked on the
# screen; done in the light appearance and again, changing the reminder, in the dark one. In the light one the
# time window's warning is also brought up: the popover grows under it and nothing inside moves, and Escape in
# the open "Remind me" list closes the list alone, the popover keeping what was typed. In the dark one, last,
# in a 640 x 500 window, the wheel over the "Remind me" menu scrolls the grown popover down to Save. Needs Xvfb, xdotool,
# xwd and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/schedule_popover_steps.sh"

# From the popover's top, with the Due Date off: the Reminder switch's row and, once it is on, the date and
# time field's row (both above anything that opens or closes while the reminder is typed), and between them
# the "Remind me" list's button. With the Due Date
# on: its switch at 57, Include Time at 277, Time window at 305 and the Start field's hours at 339.
SWITCH_Y=106
LIST_Y=137
FIELD_Y=167
# With the Due Date on (its calendar shown, Include Time off), the "Remind me" list's button.
LIST_Y_WITH_DUE=357

# The popover's own pixels (a grab of the root can miss a popup window), written like `grab`.
grab_popover() { # name
    dump_window "$home/$1.xwd" -id "$popup"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
# The "Remind me" list: a shown window of the application besides the main window and the popover.
list_shown() { search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx -e "$window" -e "$popup" | grep -q .; }
list_gone() { ! list_shown; }
first_colour() { region_colours "$@" | sed -n 1p | cut -d' ' -f1; }

# The bottom edge is drawn: the last pixel row is the border, in the colour of the top one, and above it lies
# the bottom margin, one plain colour (the background) below the buttons.
expect_bottom_edge() { # name
    local top bottom margin
    top=$(first_colour "$1" 8 0 $((PW - 16)) 1)
    bottom=$(first_colour "$1" 8 $((PH - 1)) $((PW - 16)) 1)
    margin=$(region_colours "$1" 8 $((PH - 12)) $((PW - 16)) 10 | wc -l)
    if [ "$bottom" != "$top" ] || [ "$margin" != 1 ]; then
        echo "FAIL: $1: the popover's bottom edge is cut off (top border $top, bottom row $bottom, $margin colours in the bottom margin)"
        cat "$log"
        exit 1
    fi
    echo "ok: $1: the popover's bottom margin and border are drawn"
}

# Selects all in the reminder's field (clicked at its place from the popover's top), types `text` and clicks
# Save once at the bottom right, where it is shown before the click.
type_reminder_and_save() { # appearance, text
    xdotool mousemove --sync $((PX + 80)) $((PY + FIELD_Y)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$2"
    wait_window_still "the typed reminder" "$popup"
    grab_popover "schedule-popover-$1"
    expect_bottom_edge "schedule-popover-$1"
    xdotool mousemove --sync $((PX + PW - 50)) $((PY + PH - 32)) click 1
    wait_until "one click on Save closes the popover" 10 -- popover_gone
}

# The session's bus runs no notification service, so notifications are denied: the reminder section then
# shows the permission caption, whose text wraps onto several lines at the popover's width.

# The reminders typed lie in December of next year, in the future whenever the script runs.
year=$(($(date +%Y) + 1))
stored_reminder="select strftime('%Y-%m-%d %H:%M', reminder_date + 978307200, 'unixepoch', 'localtime') from entry where $todo"

for appearance in light dark; do
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$appearance" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    [ "$appearance" = dark ] || add_todo
    open_schedule
    if [ "$appearance" = light ]; then
        # The Reminder switch, at the right of its section's header.
        xdotool mousemove --sync $((PX + PW - 33)) $((PY + SWITCH_Y)) click 1
        wait_for_popover
        type_reminder_and_save "$appearance" "17 Dec $year, 08:15"
        expect "the typed reminder is stored" "$stored_reminder" "$year-12-17 08:15"
        # Opened again, a new reminder typed, then the "Remind me" list opened and Escape pressed in it: the
        # list closes alone, the popover stays with what was typed, and Save stores it.
        xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
        wait_for_popover
        xdotool mousemove --sync $((PX + 80)) $((PY + FIELD_Y)) click 1
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 30 "19 Dec $year, 07:45"
        # The field checks what was typed and may redraw the popover: click the list's button once it is still.
        wait_window_still "the reminder typed before the list" "$popup"
        xdotool mousemove --sync $((PX + PW - 80)) $((PY + LIST_Y)) click 1
        wait_until "the Remind me list opens" 10 -- list_shown
        xdotool key Escape
        wait_until "Escape closes the Remind me list" 10 -- list_gone
        popover_shown || { echo "FAIL: Escape in the Remind me list closed the schedule popover as well"; cat "$log"; exit 1; }
        echo "ok: Escape in the Remind me list closes the list alone"
        wait_for_popover
        xdotool mousemove --sync $((PX + PW - 50)) $((PY + PH - 32)) click 1
        wait_until "Save closes the popover" 10 -- popover_gone
        expect "the reminder typed before the list opened is stored" "$stored_reminder" "$year-12-19 07:45"
        # Opened again: Due Date, Include Time and Time window on, then the Start hour stepped past the end
        # with the arrow key: the warning shows, the popover grows under it and its content stays in place.
        xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
        wait_for_popover
        grab_popover schedule-popover-opened
        title=$(region_hash schedule-popover-opened 0 0 "$PW" 40)
        for row in 57 277 305; do
            xdotool mousemove --sync $((PX + (row == 57 ? PW - 33 : 26))) $((PY + row)) click 1
            wait_for_popover
        done
        xdotool mousemove --sync $((PX + 64)) $((PY + 339)) click 1
        xdotool key Home Up Up
        wait_for_popover
        grab_popover schedule-popover-window-warning
        expect_bottom_edge schedule-popover-window-warning
        [ "$(region_hash schedule-popover-window-warning 0 0 "$PW" 40)" = "$title" ] ||
            { echo "FAIL: the popover's content moved down when the window's warning showed"; cat "$log"; exit 1; }
        echo "ok: the popover's content stays in place when the window's warning shows"
        xdotool key Escape
        wait_until "Escape closes the popover" 10 -- popover_gone
    else
        type_reminder_and_save "$appearance" "18 Dec $year, 21:40"
        expect "the changed reminder is stored" "$stored_reminder" "$year-12-18 21:40"
        # In a 640 x 500 window, opened again with Due Date turned on: the popover is taller than the window
        # and scrolls inside. The wheel turned with the pointer over the "Remind me" menu scrolls it down to
        # Save, and leaves the menu's choice alone; Save, clicked where it then shows, stores the due day and
        # keeps the custom reminder.
        xdotool windowsize --sync "$window" 640 500
        window_geometry "$window"
        wait_still "the main window at 640 x 500" 0 0 "$WIDTH" "$HEIGHT"
        xdotool mousemove --sync $((X + WIDTH - 43)) $((Y + 162)) click 1
        wait_for_popover
        xdotool mousemove --sync $((PX + PW - 33)) $((PY + 57)) click 1
        wait_for_popover
        grab_popover schedule-popover-small-window
        xdotool mousemove --sync $((PX + PW - 90)) $((PY + LIST_Y_WITH_DUE))
        xdotool click --repeat 12 --delay 60 5
        wait_for_popover
        grab_popover schedule-popover-wheeled
        xdotool mousemove --sync $((PX + PW - 70)) $((PY + PH - 32)) click 1
        wait_until "Save, reached with the wheel, closes the popover" 10 -- popover_gone
        expect "the due day saved in the small window is stored" "select due_day is not null from entry where $todo" "1"
        expect "the wheel over the Remind me menu left the custom reminder" "$stored_reminder" "$year-12-18 21:40"
        echo "ok: at 640 x 500 the wheel over the Remind me menu scrolls the popover to Save"
    fi
    quit_app
done
echo "2 passed, 0 failed"
