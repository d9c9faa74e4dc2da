#!/usr/bin/env bash
# End to end: what quitting keeps. A Quick Entry draft kept when Varnik last quit opens the panel at the next
# start, with the line that says so, and saves with Return; a draft typed in the panel is saved when the
# session ends the application with SIGTERM; Ctrl+Q with a draft that cannot be saved (two todo lines and a
# file) leaves Varnik running with the panel shown. Checked in the store and on the screen. Needs Xvfb,
# xdotool and sqlite3: without them this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

panel_id() { search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1; }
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
wait_until "Return saves the kept draft and hides the panel" 10 -- bash -c '! search_windows --onlyvisible --name "^Quick Entry$"'
expect "the kept draft is in the Inbox" "SELECT count(*) FROM entry WHERE content = 'Pay the rent'" "1"
[ ! -e "$XDG_DATA_HOME/varnik/quick-entry-draft.json" ] || { echo "FAIL: the kept draft file stayed"; exit 1; }

# A draft typed, then the session ends the application.
timeout "$(scaled 30)" "$varnik" --quick-entry >"$home/second.log" 2>&1 ||
    { echo "FAIL: the second start did not hand over --quick-entry"; cat "$home/second.log"; exit 1; }
wait_until "the panel opens" 15 -- panel_id
panel=$(panel_id)
wait_until "the panel has the focus" 10 -- \
    bash -c "xdotool windowactivate $panel; [ \"\$(xdotool getactivewindow)\" = $panel ]"
xdotool type --delay 20 "Sent at logout"
kill -TERM "$app"
wait_until "SIGTERM ends the application" 15 -- bash -c "! kill -0 $app"
expect "the typed draft was saved before the end" "SELECT count(*) FROM entry WHERE content = 'Sent at logout'" "1"

# A draft that cannot be saved: two todo lines with a file. Ctrl+Q is refused and the panel stays with it.
draft=$XDG_DATA_HOME/varnik/quick-entry-draft.json
file_id=0B7C3E5A-2D4F-4E61-9A8B-6C1D2E3F4A5B
mkdir -p "$draft.attachments" && chmod 700 "$draft.attachments"
printf 'milk, bread' >"$draft.attachments/$file_id"
printf '{"content":"Buy milk\\nCall the bank","type":"todo","heading":0,"schedule":{},"attachments":[{"id":"%s","filename":"list.txt"}]}' \
    "$file_id" >"$draft"
chmod 600 "$draft" "$draft.attachments/$file_id"
start_app
wait_until "the kept draft opens the panel" 15 -- panel_id
panel=$(panel_id)
wait_until "the panel has the focus" 10 -- \
    bash -c "xdotool windowactivate $panel; [ \"\$(xdotool getactivewindow)\" = $panel ]"
xdotool key --clearmodifiers ctrl+q
wait_until "the refused save is reported" 15 -- grep -q "Quick Entry failed: AttachmentError" "$log"
# Time for a quit that would still come.
for _ in $(seq 20); do
    kill -0 "$app" 2>/dev/null || { echo "FAIL: Ctrl+Q quit with a draft that cannot be saved"; cat "$log"; exit 1; }
    sleep 0.1
done
[ "$(panel_id)" = "$panel" ] || { echo "FAIL: the panel is not shown after the refused quit"; cat "$log"; exit 1; }
[ "$(xdotool getactivewindow)" = "$panel" ] || { echo "FAIL: the panel does not have the keyboard"; exit 1; }
wait_window_still "the panel with its error" "$panel"
window_geometry "$panel"
dump_window "$home/refused-quit.xwd" -id "$panel"
[ -z "${VARNIK_E2E_SHOTS:-}" ] || python3 "$support_dir/screen.py" png "$home/refused-quit.xwd" "$VARNIK_E2E_SHOTS/refused-quit.png"
# The draft's two lines and the error line under the card.
[ "$(region_lines refused-quit 0 0 "$WIDTH" "$HEIGHT")" -ge 8 ] ||
    { echo "FAIL: the panel does not show the draft and its error"; exit 1; }
echo "ok: Ctrl+Q with a draft that cannot be saved leaves Varnik running with the panel shown"
expect "nothing of the draft was stored" "SELECT count(*) FROM entry WHERE content = 'Buy milk'" "0"
xdotool key Escape
wait_until "Escape cancels the draft" 10 -- bash -c '! search_windows --onlyvisible --name "^Quick Entry$"'
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app

echo "1 passed, 0 failed"
