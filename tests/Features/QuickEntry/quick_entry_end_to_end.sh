#!/usr/bin/env bash
# End to end: starts the real application under Xvfb with a private home and its own session bus, asks the
# running instance for Quick Entry from a second start (`varnik --quick-entry`), types two todo lines as a
# person would, presses Return, and checks that the Inbox holds the two todos. Needs Xvfb, xdotool and
# sqlite3: without them this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

start_app

# The second start forwards --quick-entry to the running one and exits.
timeout 30 "$varnik" --quick-entry >"$home/second.log" 2>&1 ||
    { echo "FAIL: the second start did not hand over --quick-entry"; cat "$home/second.log"; exit 1; }
panel=""
for _ in $(seq 150); do
    panel=$(xdotool search --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1 || true)
    [ -n "$panel" ] && break
    sleep 0.1
done
[ -n "$panel" ] || { echo "FAIL: the Quick Entry panel did not appear"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$panel" 2>/dev/null || true
sleep 0.3

xdotool type --delay 20 "Buy milk"
xdotool key --clearmodifiers shift+Return
xdotool type --delay 20 "Call the bank"
xdotool key --clearmodifiers Return

for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Quick Entry$' >/dev/null 2>&1 || break
    sleep 0.1
done
if xdotool search --onlyvisible --name '^Quick Entry$' >/dev/null 2>&1; then
    echo "FAIL: the panel stayed open after Return"; cat "$log"; exit 1
fi

store=$XDG_DATA_HOME/org.varnik.shared/Store/Primary.store
todos=$(sqlite3 "file:$store?mode=ro" "SELECT e.content FROM entry e JOIN board b ON e.board_pk = b.pk
    WHERE b.system_identifier = 'inbox' AND e.type_raw_value = 'todo' AND e.is_completed = 0
    ORDER BY e.sort_order")
expected=$'Buy milk\nCall the bank'
[ "$todos" = "$expected" ] || { echo "FAIL: the Inbox holds [$todos], expected [$expected]"; cat "$log"; exit 1; }

kill "$app"
wait "$app" 2>/dev/null || true
echo "1 passed, 0 failed"
