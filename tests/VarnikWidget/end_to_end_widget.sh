#!/usr/bin/env bash
# End to end: the widget host under Xvfb with a private home and its own session bus, over a demo store.
# The host shows one medium widget on the Inbox; a todo added to the store with the application's reload
# broadcast makes the widget reload; a click on the todo's round button completes it in the shared store. Needs Xvfb, xdotool and
# python3 (its sqlite3 module reads the store back): without them this test fails, it never skips.
set -euo pipefail
host=$1
demo=$2

for tool in Xvfb xdotool dbus-daemon dbus-send python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/bootstrap)"; exit 1; }
done

home=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/varnik" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

for n in $(seq 141 190); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool getmouselocation >/dev/null 2>&1 && break
    kill "${pids[-1]}" 2>/dev/null || true
done
xdotool getmouselocation >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start"; exit 1; }
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile | tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS=${bus%% *}
pids+=("$(echo "$bus" | awk '{print $2}')")

store=$XDG_DATA_HOME/org.varnik.shared/Store/Primary.store
# One value read from the store, opened read-only.
query() {
    python3 -c 'import sqlite3, sys
row = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True).execute(sys.argv[2]).fetchone()
print("" if row is None else row[0])' "$store" "$1"
}
fail() { echo "FAIL: $1"; echo "--- host"; cat "$home/host.log"; exit 1; }

"$demo" >/dev/null
# One medium widget on the Inbox at a known place.
printf '{"version":1,"widgets":[{"id":"6f1c2a8e-0b9e-4a43-9c39-1f2a3b4c5d6e","family":"systemMedium","x":100,"y":100}]}\n' \
    >"$XDG_CONFIG_HOME/varnik/widget-host.json"

QT_LOGGING_RULES="varnik.*.info=true" "$host" >"$home/host.log" 2>&1 &
pids+=($!)
widget=""
for _ in $(seq 300); do
    widget=$(xdotool search --onlyvisible --name '^Varnik Board Todos$' 2>/dev/null | head -n1 || true)
    [ -n "$widget" ] && break
    sleep 0.1
done
[ -n "$widget" ] || fail "the widget did not appear"
for _ in $(seq 100); do grep -q "Reloading 1 widget timelines" "$home/host.log" && break; sleep 0.1; done
grep -q "Reloading 1 widget timelines" "$home/host.log" || fail "the widget did not load its timeline"
echo "widget window $widget"

# Another writer adds a todo at the top of the Inbox and broadcasts the reload request the application sends
# after its saves: the widget reloads.
reloads=$(grep -c "Reloading 1 widget timelines" "$home/host.log")
python3 - "$store" <<'PY'
import sqlite3, sys, time, uuid
db = sqlite3.connect(sys.argv[1])
now = time.time() - 978307200
inbox = db.execute("SELECT pk FROM board WHERE system_identifier = 'inbox'").fetchone()[0]
db.execute("INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)"
           " VALUES (?, 'todo', 'Water the ferns', ?, ?, -1, 0, ?)", (uuid.uuid4().bytes, now, now, inbox))
db.commit()
PY
dbus-send --session --type=signal /org/varnik/Widgets org.varnik.Widgets.ReloadTimelines string:Varnik.BoardTodos
for _ in $(seq 100); do
    [ "$(grep -c "Reloading 1 widget timelines" "$home/host.log")" -gt "$reloads" ] && break
    sleep 0.1
done
[ "$(grep -c "Reloading 1 widget timelines" "$home/host.log")" -gt "$reloads" ] || fail "the widget did not reload"

# The Inbox's first open todo sits in the first row: click its round button.
first="Water the ferns"
sleep 0.5
xdotool mousemove --sync 130 152 click 1
for _ in $(seq 100); do
    [ "$(query "SELECT is_completed FROM entry WHERE content = '$first'")" = 1 ] && break
    sleep 0.1
done
[ "$(query "SELECT is_completed FROM entry WHERE content = '$first'")" = 1 ] || fail "the toggle did not complete \"$first\""
echo "completed \"$first\" from the widget"
echo "1 passed, 0 failed"
