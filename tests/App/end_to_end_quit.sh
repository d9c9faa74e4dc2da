#!/usr/bin/env bash
# End to end: what quitting keeps. A Quick Entry draft kept when Varnik last quit opens the panel at the next
# start, with the line that says so, and saves with Return; a draft typed in the panel is saved when the
# session ends the application with SIGTERM. Checked in the store. Needs Xvfb, xdotool and sqlite3: without
# them this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

panel_id() { xdotool search --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1; }
inbox_todos() {
    query "SELECT e.content FROM entry e JOIN board b ON e.board_pk = b.pk
           WHERE b.system_identifier = 'inbox' AND e.type_raw_value = 'todo' ORDER BY e.sort_order"
}

# What the last quit kept.
mkdir -p "$XDG_DATA_HOME/varnik" && chmod 700 "$XDG_DATA_HOME/varnik"
printf '{"content":"Pay the rent","type":"todo","heading":0,"schedule":{},"attachments":[]}' \
    >"$XDG_DATA_HOME/varnik/quick-entry-draft.json"

start_app
wait_until "the kept draft opens the panel" 15 -- panel_id
panel=$(panel_id)
xdotool windowfocus --sync "$panel" 2>/dev/null || true
grab kept-draft
xdotool key --clearmodifiers Return
wait_until "Return saves the kept draft and hides the panel" 10 -- bash -c '! xdotool search --onlyvisible --name "^Quick Entry$"'
expect "the kept draft is in the Inbox" "SELECT count(*) FROM entry WHERE content = 'Pay the rent'" "1"
[ ! -e "$XDG_DATA_HOME/varnik/quick-entry-draft.json" ] || { echo "FAIL: the kept draft file stayed"; exit 1; }

# A draft typed, then the session ends the application.
timeout 30 "$varnik" --quick-entry >"$home/second.log" 2>&1 ||
    { echo "FAIL: the second start did not hand over --quick-entry"; cat "$home/second.log"; exit 1; }
wait_until "the panel opens" 15 -- panel_id
panel=$(panel_id)
wait_until "the panel has the focus" 10 -- \
    bash -c "xdotool windowactivate $panel; [ \"\$(xdotool getactivewindow)\" = $panel ]"
xdotool type --delay 20 "Sent at logout"
kill -TERM "$app"
wait_until "SIGTERM ends the application" 15 -- bash -c "! kill -0 $app"
expect "the typed draft was saved before the end" "SELECT count(*) FROM entry WHERE content = 'Sent at logout'" "1"

echo "1 passed, 0 failed"
