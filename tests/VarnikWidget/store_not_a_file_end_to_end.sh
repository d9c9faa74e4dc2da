#!/usr/bin/env bash
# End to end: a named pipe in place of the shared store. The widget host shows its widget in the unavailable
# state at once and goes on answering (a reload asked for over the bus runs and finds the store unavailable
# again), and a snapshot run of the host draws the widget and ends by itself, light and dark: the store is
# never opened, so nothing waits on the pipe for a writer that never comes. Needs Xvfb, xdotool and sqlite3:
# without them it fails, never skips.
set -euo pipefail
host=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"

host_log=$home/host.log
: >"$host_log"
fail() { echo "FAIL: $1"; echo "--- host"; cat "$host_log"; exit 1; }
unavailable() { grep -c "Unable to load shared store" "$host_log" || true; }
found_unavailable_after() { [ "$(unavailable)" -gt "$1" ]; } # count before

# A store the application prepared (the demo's), then a named pipe in its place.
"$seed" >/dev/null 2>>"$home/seed.log"
rm -f "$store" "$store-wal" "$store-shm"
mkfifo "$store"

# One small widget, shown by the host as a person starts it.
printf '{"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemSmall","x":100,"y":100}]}\n' \
    >"$XDG_CONFIG_HOME/varnik/widget-host.json"
QT_LOGGING_RULES="varnik.*.info=true" "$host" >>"$host_log" 2>&1 &
host_pid=$!
track "$host_pid"
wait_until "the widget appears" 30 -- search_windows --onlyvisible --name '^Varnik Board Todos$'
widget=$(search_windows --onlyvisible --name '^Varnik Board Todos$' | head -n1)
wait_until "the widget finds the store unavailable" 10 -- found_unavailable_after 0
[ -p "$store" ] || fail "the pipe was replaced"
echo "ok: the widget shows the store unavailable"

# Still answering: a reload asked for over the session bus runs.
before=$(unavailable)
dbus-send --session --type=signal /org/varnik/Widgets org.varnik.Widgets.ReloadTimelines string:
wait_until "the reload asked for over the bus runs" 10 -- found_unavailable_after "$before"
echo "ok: the host answers a reload"

# The face says why it shows no todos: text in its body, below the header.
window_geometry "$widget"
wait_still_at "the widget after it loaded" "$X" "$Y" "$WIDTH" "$HEIGHT"
dump_window "$home/widget.xwd" -id "$widget"
if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
    mkdir -p "$VARNIK_E2E_SHOTS"
    python3 "$support_dir/screen.py" png "$home/widget.xwd" "$VARNIK_E2E_SHOTS/store-not-a-file-widget.png"
fi
lines=$(python3 "$support_dir/screen.py" lines "$home/widget.xwd" 0 $((HEIGHT / 2)) "$WIDTH" $((HEIGHT / 2)))
[ "$lines" -ge 1 ] || fail "the widget's body shows no text"
echo "ok: the widget's face shows its message"
kill "$host_pid"
wait_until "the host ends" 10 -- has_ended "$host_pid"

# A snapshot run draws the widget from the store and ends by itself.
for appearance in light dark; do
    VARNIK_SNAPSHOT=$home/snapshot-$appearance.png VARNIK_SNAPSHOT_SCENE=small VARNIK_SNAPSHOT_APPEARANCE=$appearance \
        timeout "$(scaled 30)" "$host" >>"$host_log" 2>&1 || fail "the $appearance snapshot run did not end by itself"
    [ -s "$home/snapshot-$appearance.png" ] || fail "the $appearance snapshot was not drawn"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        cp "$home/snapshot-$appearance.png" "$VARNIK_E2E_SHOTS/store-not-a-file-$appearance.png"
    fi
done
[ -p "$store" ] || fail "the pipe was replaced"
echo "ok: snapshot runs end by themselves, light and dark"
echo "1 passed, 0 failed"
