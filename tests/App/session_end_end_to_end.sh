#!/usr/bin/env bash
# End to end: the session ends (a signal, as a logout sends) while another process holds the store's write
# lock (sqlite3 in a transaction it keeps open) and an editor holds text the store has not taken. Starts the
# real application under Xvfb with openbox, a private home and its own session bus:
#   editor    a text entry's editor, " KEEPME" typed under the lock, SIGTERM: the application ends without
#             storing it; the lock goes; the next start stores "Keep KEEPME", once;
#   composer  a todo composer, "Composed KEEPME" typed under the lock, SIGHUP: the same;
#   changed   " KEEP2" typed at the end of the text entry "Other" under the lock, SIGTERM; before the next start
#             a second process changes the entry (its text and a later time of change): the next start stores
#             the kept text beside it, as a new entry right below it, the entry keeps the other process's
#             text, and the log says so;
#   again     one more start stores none of them a second time, and nothing is left kept beside the store.
# Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"

kept=$XDG_DATA_HOME/varnik/unsaved-edits.json
describe_failure() {
    query "select content from entry order by sort_order" | sed 's/^/stored: /'
    [ -f "$kept" ] && echo "kept beside the store: $(head -c 300 "$kept")"
    return 0
}
fail() {
    echo "FAIL: $1"
    describe_failure
    cat "$log"
    exit 1
}
# Ends the application with `signal` and waits until it is gone.
end_session() { # signal, description
    kill "-$1" "$app"
    wait_until "SIG$1 ends the application ($2)" 30 -- has_ended "$app"
    [ "$(query "select count(*) from entry where content like '%KEEPME%'")" = "$stored_before" ] ||
        fail "$2: the text reached the store through the other process's lock"
    echo "ok: $2: $1 ended the application under the lock"
}
stored_before=0

part_editor() {
    edit_new_text_entry "Keep"
    hold_write_lock
    after_change "typing into the editor" "${board[@]}" -- xdotool type --delay 20 " KEEPME"
    settle
    end_session TERM "editor"
    release_write_lock
    start_app
    expect "editor: the next start stores the text typed before the session ended, once" \
        "select count(*) from entry where content = 'Keep KEEPME'" "1"
    expect "editor: the entry's text is all it holds" "select count(*) from entry where content like '%KEEPME%'" "1"
    wait_until "the kept text goes once it is stored (editor)" 10 -- test ! -e "$kept"
    stored_before=1
}

part_composer() {
    settle
    keys ctrl+shift+t
    settle
    hold_write_lock
    after_change "typing into the composer" "${board[@]}" -- xdotool type --delay 20 "Composed KEEPME"
    settle
    end_session HUP "composer"
    release_write_lock
    start_app
    expect "composer: the next start stores the todo composed before the session ended, once" \
        "select count(*) from entry where content = 'Composed KEEPME'" "1"
    wait_until "the kept text goes once it is stored (composer)" 10 -- test ! -e "$kept"
    stored_before=2
}

part_changed() {
    edit_new_text_entry "Other"
    hold_write_lock
    after_change "typing into the editor" "${board[@]}" -- xdotool type --delay 20 " KEEP2"
    settle
    end_session TERM "changed"
    [ "$(query "select count(*) from entry where content like '%KEEP2%'")" = 0 ] ||
        fail "changed: the text reached the store through the other process's lock"
    [ -s "$kept" ] || fail "changed: the ending kept no text beside the store"
    release_write_lock
    # Another program changes the entry after the text was kept: its text, and a time of change an hour later.
    sqlite3 "$store" "update entry set content = 'Other changed elsewhere', rich_text_data = null,
                      updated_at = updated_at + 3600 where content = 'Other'"
    [ "$(query "select count(*) from entry where content = 'Other changed elsewhere'")" = 1 ] ||
        fail "changed: the second process could not change the entry"
    start_app
    wait_until "the kept text goes once it is stored (changed)" 10 -- test ! -e "$kept"
    expect "changed: the kept text is stored beside the entry changed since" \
        "select count(*) from entry where content = 'Other KEEP2'" "1"
    expect "changed: the entry keeps the text the other process gave it" \
        "select count(*) from entry where content = 'Other changed elsewhere'" "1"
    expect "changed: the kept text's entry is right below the changed one" \
        "select group_concat(content, '|') from (select content from entry where content like 'Other%' order by sort_order)" \
        "Other changed elsewhere|Other KEEP2"
    grep -q "which changed since, stored beside it as entry" "$log" ||
        fail "changed: the log does not say the kept text was stored beside the entry"
}

part_again() {
    quit_app
    start_app
    settle
    expect "again: a further start stores nothing a second time" \
        "select count(*) from entry where content like '%KEEPME%'" "2"
    expect "again: nor the text kept beside a changed entry" "select count(*) from entry where content like 'Other%'" "2"
    quit_app
}

start_app
part_editor
part_composer
part_changed
part_again
echo "1 passed, 0 failed"
