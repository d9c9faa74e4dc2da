#!/usr/bin/env bash
# End to end: the widget host started from a terminal as a person starts it (no logging settings of its own)
# prints nothing while it shows a widget and reloads it after a change in the store, and still prints the
# warning when the store cannot be read. Needs Xvfb, openbox, xdotool and sqlite3: without them it fails,
# never skips.
set -euo pipefail
host=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"

host_out=$home/host.out
fail() { echo "FAIL: $1"; echo "--- host"; cat "$host_out"; exit 1; }
# The widget's face differs from the hash it had (`before`).
face_changed() { grab face && [ "$(region_hash face "$WIDGET_X" "$WIDGET_Y" 150 150)" != "$before" ]; }
printed() { grep -q "$1" "$host_out"; }

"$seed" >/dev/null 2>>"$home/seed.log"
# One small widget on the Inbox, whose first open todo is "Call the dentist about Thursday".
printf '{"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemSmall","x":100,"y":100}]}\n' \
    >"$XDG_CONFIG_HOME/varnik/widget-host.json"
env -u QT_LOGGING_RULES -u QT_LOGGING_CONF -u QT_MESSAGE_PATTERN "$host" >"$host_out" 2>&1 &
track $!
wait_until "the widget appears" 30 -- search_windows --onlyvisible --name '^Varnik Board Todos'
widget=$(search_windows --onlyvisible --name '^Varnik Board Todos' | head -n1)
window_geometry "$widget"
WIDGET_X=$X WIDGET_Y=$Y
wait_still_at "the widget after it loaded" "$WIDGET_X" "$WIDGET_Y" 150 150
grab face
before=$(region_hash face "$WIDGET_X" "$WIDGET_Y" 150 150)

# A change in the store, announced as the application announces its saves: the widget reloads and shows it.
now=$(($(date +%s) - 978307200))
sqlite3 "$store" "update entry set is_completed = 1, completed_at = $now
                  where content = 'Call the dentist about Thursday'"
dbus-send --session --type=signal /org/varnik/Widgets org.varnik.Widgets.ReloadTimelines string:
wait_until "the widget shows the change" 10 -- face_changed
[ -s "$host_out" ] && fail "the host printed while showing the widget and reloading it"
echo "ok: the host prints nothing in ordinary operation"

# A store that cannot be read: the warning still shows, named as the host's.
rm -f "$store" "$store-wal" "$store-shm"
mkfifo "$store"
dbus-send --session --type=signal /org/varnik/Widgets org.varnik.Widgets.ReloadTimelines string:
wait_until "the host warns that the store cannot be read" 10 -- printed "Unable to load shared store"
printed "^varnik-widget-host: .*Unable to load shared store" || fail "the warning does not name the host"
echo "ok: the host still prints its warnings"
echo "1 passed, 0 failed"
