#!/usr/bin/env bash
# End to end: deleting a board's checked entries and bringing them back. Types four todos into the composer,
# checks them all with Ctrl+A, deletes them with Delete and brings them back with one Ctrl+Z; the store must
# see one write for the deletion and one for its undo, and the todos back in their order.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

# On a failed wait: the entries the store holds, with any error reading it.
describe_failure() { echo "stored entries: $(query "select type_raw_value || ':' || content from entry order by sort_order" 2>&1 | tr '\n' '|')"; }

start_app

# The typing waits for the composer to show, or a busy machine gives its first keys to the list.
after_change "New Todo opens the composer" 0 0 "$WIDTH" "$HEIGHT" -- xdotool key --clearmodifiers ctrl+shift+t
wait_still "the composer after it opened" 0 0 "$WIDTH" "$HEIGHT"
# Asked again at each try of a wait (a query written into the wait's command would be asked once).
stored() { [ "$(query "select count(*) from entry where content = '$1'")" = 1 ]; }
written_since() { [ "$(query "select max(token) from history")" -gt "$1" ]; }
for text in One Two Three Four; do
    xdotool type --delay 20 "$text"
    xdotool key Return
    wait_until "the todo $text is stored" 10 -- stored "$text"
done
xdotool key Escape
order="select group_concat(content, ',') from (select content from entry order by sort_order)"
expect "the todos are stored in order" "$order" "One,Two,Three,Four"

last_write="select max(token) from history"
wait_until "the board takes the keys" 10 -- written_since 0
before=$(query "$last_write")
xdotool key --clearmodifiers ctrl+a
xdotool key Delete
expect "Delete removed the checked todos" "select count(*) from entry" "0"
expect "the deletion was one write" "$last_write" "$((before + 1))"

xdotool key --clearmodifiers ctrl+z
expect "one Ctrl+Z brought all of them back, in order" "$order" "One,Two,Three,Four"
expect "the undo was one write" "$last_write" "$((before + 2))"

quit_app
echo "1 passed, 0 failed"
