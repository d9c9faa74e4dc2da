#!/usr/bin/env bash
# End to end: another process (sqlite3 in a transaction it keeps open) holds the store's write lock while a
# person writes. Text the store refused stays where it was typed, whatever the person clicks next:
#   composer  "REPRO2 text" and Return: "Unable to Create Entry", OK. Then a click on a text entry's body, a
#             double click on a todo and a click on another board in the sidebar: each tries the text again
#             (one alert, OK) and leaves the composer with its text and the keyboard, so the next word typed
#             lands after it. Once the lock is gone, Return stores the whole text, once.
#   editor    a text entry's editor typed into: "Unable to Save Text", OK; a click on another text entry's
#             body tries again (one alert, OK) and leaves the editor open with its text and the keyboard;
#             once the lock is gone, Escape stores the whole text and the other entry is unchanged.
# Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"
source "$(dirname "$0")/../Support/refusal_steps.sh"

# One attempt: its alert opens, alone, and Return (its OK, which has the keyboard) closes it.
one_alert_then_ok() { # title, what was done
    local shown
    wait_until "$2: the alert \"$1\" opens (the text is tried again, not dropped)" 20 -- alert_shown "$1"
    mapfile -t shown < <(alerts "$1")
    wait_window_still "the alert" "${shown[0]}"
    mapfile -t shown < <(alerts "$1")
    [ "${#shown[@]}" = 1 ] || fail "$2: ${#shown[@]} alerts \"$1\" are shown for one attempt"
    xdotool key Return
    wait_until "$2: Return closes the alert \"$1\"" 10 -- alert_gone "$1"
    settle
    echo "ok: $2: one alert, closed with OK"
}

write_store
# Entries 1 to 6 on the Inbox, the third and sixth text entries, and the board "Later".
sqlite3 "$store" "$(long_board_sql "$inbox" 6 0000000000000000000000E2EA)"
start_app
settle
# Where the rows stand (the board's rows are 33 points apart, the first at 162) and the sidebar's Later.
entry3=(400 228)
entry4=(450 261)
entry6=(400 327)
later=(62 251)

part_composer() {
    keys ctrl+n
    settle
    hold_write_lock
    xdotool type --delay 20 "REPRO2 text"
    xdotool key Return
    one_alert_then_ok "Unable to Create Entry" "Return in the composer"
    xdotool mousemove --sync $((X + entry3[0])) $((Y + entry3[1])) click 1
    one_alert_then_ok "Unable to Create Entry" "a click on the text entry's body"
    xdotool type --delay 20 " one"
    xdotool mousemove --sync $((X + entry4[0])) $((Y + entry4[1])) click --repeat 2 --delay 80 1
    one_alert_then_ok "Unable to Create Entry" "a double click on a todo"
    xdotool type --delay 20 " two"
    xdotool mousemove --sync $((X + later[0])) $((Y + later[1])) click 1
    one_alert_then_ok "Unable to Create Entry" "a click on another board"
    xdotool type --delay 20 " three"
    settle
    expect "composer: nothing is stored under the lock" \
        "select count(*) from entry where content like 'REPRO2%'" "0"
    release_write_lock
    xdotool key Return
    expect "composer: the whole text, typed around the clicks, is stored once the lock is gone" \
        "select count(*) from entry where content = 'REPRO2 text one two three'" "1"
    expect "composer: nothing else was made of it" "select count(*) from entry where content like 'REPRO2%'" "1"
    xdotool key Escape
    settle
}

part_editor() {
    # The composer's entry went to the end of the list: Entry 3 is where it was.
    xdotool mousemove --sync $((X + entry3[0])) $((Y + entry3[1])) click 1
    settle
    xdotool key ctrl+End
    hold_write_lock
    xdotool type --delay 20 " EDITED"
    one_alert_then_ok "Unable to Save Text" "the autosave"
    xdotool mousemove --sync $((X + entry6[0])) $((Y + entry6[1])) click 1
    one_alert_then_ok "Unable to Save Text" "a click on another text entry's body"
    xdotool type --delay 20 " MORE"
    settle
    release_write_lock
    xdotool key Escape
    expect "editor: the whole text, typed around the click, is stored once the lock is gone" \
        "select count(*) from entry where content = 'Entry 3 on the Inbox EDITED MORE'" "1"
    expect "editor: the other text entry is unchanged" \
        "select count(*) from entry where content = 'Entry 6 on the Inbox'" "1"
}

part_composer
part_editor
quit_app
echo "1 passed, 0 failed"
