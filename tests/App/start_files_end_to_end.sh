#!/usr/bin/env bash
# End to end: files read at start that are no files of Varnik's own. A named pipe as the kept Quick Entry
# draft and as the notification state, /dev/zero linked as the preferences and as the window frames: the
# real application still shows its main window, without its memory running away, and each of them is set
# aside under a ".broken-" name and logged, the start going on from the defaults. Needs Xvfb, xdotool and
# sqlite3: without them this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

data=$XDG_DATA_HOME/varnik
config=$XDG_CONFIG_HOME/varnik
mkdir -p "$data" && chmod 700 "$data"
mkfifo -m 600 "$data/quick-entry-draft.json" "$data/notifications.jsonl"
ln -sf /dev/zero "$config/preferences.json"
ln -sf /dev/zero "$config/window-frames.json"

QT_LOGGING_RULES="varnik.*.info=true" "$varnik" >>"$log" 2>&1 &
app=$!
track "$app"

# The window must come within the time a start takes, and the memory stay that of a start; a reader stuck on
# the pipe never shows it, one reading /dev/zero grows by a hundred megabytes a second.
window=""
for _ in $(seq "$(tries 30)"); do
    window=$(main_window || true)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || { echo "FAIL: varnik ended before its window came"; cat "$log"; exit 1; }
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$app/status" 2>/dev/null || echo 0)
    if [ "${rss:-0}" -gt 1000000 ]; then
        echo "FAIL: memory ran away while starting (${rss} kB)"
        kill -KILL "$app"
        exit 1
    fi
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: the main window did not appear"; cat "$log"; exit 1; }
grab started
echo "ok: the main window appeared"

# Each file is kept aside as what it was, and nothing of it was taken.
kept_aside() { # folder, name, test flag (-p a pipe, -L a link)
    local found
    found=$(find "$1" -maxdepth 1 -name "$2.broken-*" | head -n1)
    [ -n "$found" ] || { echo "FAIL: $2 was not set aside"; ls -la "$1"; cat "$log"; exit 1; }
    test "$3" "$found" || { echo "FAIL: what was set aside for $2 is not what was there"; ls -la "$1"; exit 1; }
    echo "ok: $2 set aside"
}
kept_aside "$config" preferences.json -L
kept_aside "$config" window-frames.json -L
kept_aside "$data" quick-entry-draft.json -p
wait_until "the notification state is read" 15 -- bash -c "ls '$data' | grep -q '^notifications.jsonl.broken-'"
kept_aside "$data" notifications.jsonl -p
grep -q "could not be used" "$log" || { echo "FAIL: nothing was logged"; cat "$log"; exit 1; }
[ -n "${VARNIK_E2E_SHOTS:-}" ] && grep "could not be used" "$log"
echo "ok: logged"

# The start went on from the defaults: the preferences were written afresh as a file of its own, and the
# store is there with its boards.
wait_until "fresh preferences are written" 10 -- bash -c "[ -f '$config/preferences.json' ] && [ ! -L '$config/preferences.json' ]"
expect "the store holds its boards" "SELECT count(*) > 0 FROM board" "1"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
quit_app
echo "1 passed, 0 failed"
