#!/usr/bin/env bash
# End to end: the application and the widget host in one desktop session. The application starts on a new
# store; the host shows one small widget on the Inbox beside the main window. A todo typed into the
# application (Ctrl+Shift+T, text, Return) makes the widget reload and show it in its first row; a click on
# that row's round button completes the todo in the shared store. Needs Xvfb, xdotool and sqlite3: without
# them it fails, never skips.
set -euo pipefail
host=$1
varnik=$2

source "$(dirname "$0")/../Support/desktop_session.sh"

host_log=$home/host.log
fail() { echo "FAIL: $1"; echo "--- host"; cat "$host_log"; echo "--- application"; cat "$log"; exit 1; }
reloads() { grep -c "Reloading 1 widget timelines" "$host_log" || true; }
reloaded_after() { [ "$(reloads)" -gt "$1" ]; } # count before
wait_for_reload_after() { wait_until "the widget reloads" 10 -- reloaded_after "$1"; }

# The application makes the store and its Inbox.
start_app
expect "the application made its Inbox" "select count(*) from board where system_identifier = 'inbox'" "1"

# One small widget on the Inbox, to the right of the main window (which covers x 0 to 1000).
printf '{"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemSmall","x":1090,"y":100}]}\n' \
    >"$XDG_CONFIG_HOME/varnik/widget-host.json"
QT_LOGGING_RULES="varnik.*.info=true" "$host" >"$host_log" 2>&1 &
track $!
wait_until "the widget appears" 30 -- search_windows --onlyvisible --name '^Varnik Board Todos$'
widget=$(search_windows --onlyvisible --name '^Varnik Board Todos$' | head -n1)
wait_for_reload_after 0
echo "ok: the widget shows the Inbox"

# A todo typed into the application: its save asks the widgets to reload. Whatever reloads the start-up
# caused are over before the count is taken: the widget's window has settled.
window_geometry "$widget"
WIDGET_X=$X WIDGET_Y=$Y
window_geometry "$window"
wait_still "the widget after it loaded" $((WIDGET_X - X)) $((WIDGET_Y - Y)) 150 150
before=$(reloads)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
xdotool type --delay 20 "Water the ferns"
xdotool key Return
expect "the todo is stored" "select count(*) from entry where content = 'Water the ferns' and is_completed = 0" "1"
xdotool key Escape
wait_for_reload_after "$before"
echo "ok: the widget reloaded"

# The todo is the Inbox's only open one, so it is the widget's first row: click its round button (12 points of
# padding, the header with its 32-point icon, then the row's own padding).
window_geometry "$window"
wait_still "the widget after it reloaded" $((WIDGET_X - X)) $((WIDGET_Y - Y)) 150 150
before=$(reloads)
xdotool mousemove --sync $((WIDGET_X + 30)) $((WIDGET_Y + 67)) click 1
expect "the widget's toggle completed the todo" "select is_completed from entry where content = 'Water the ferns'" "1"
wait_for_reload_after "$before"
echo "ok: the widget reloaded after the completion"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
quit_app
echo "1 passed, 0 failed"
