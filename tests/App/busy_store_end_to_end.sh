#!/usr/bin/env bash
# End to end: another process holds the store's write lock (sqlite3 in a transaction it keeps open) while a
# person saves. Starts the real application under Xvfb with openbox, a private home and its own session bus:
#   composer  a todo typed into the composer and Return: the application keeps answering on the bus (each
#             call within a second) until the alert "Unable to Create Entry" opens, which says that another
#             program uses the data and does not blame the disk; OK, the lock goes, Return again: the todo
#             is stored, once;
#   editor    a text entry's editor typed into: its autosave fails the same way without holding up the
#             application, and once the lock is gone the text is stored;
#   quit      Ctrl+Q with the lock held and an unsaved editor: the application answers at once and stays
#             open with the editor's alert; once the lock is gone Ctrl+Q ends it with the text stored.
# Needs Xvfb, openbox, xdotool, dbus-send and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"

command -v dbus-send >/dev/null || { echo "FAIL: dbus-send is missing"; exit 1; }

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
describe_failure() { query "select content from entry order by sort_order" | sed 's/^/stored: /'; }
# The alert of the application that is open now, if any: a shown window of its own other than the main one.
alert_window() {
    search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF "$window" | head -n1
}
no_alert() { [ -n "$(main_window || true)" ] && [ -z "$(alert_window || true)" ]; }
# A call the application answers on its interface thread (cancelling no reminder), so it is answered only
# while that thread is free.
answers() {
    dbus-send --session --print-reply --reply-timeout=1000 --dest=org.varnik.Varnik /org/varnik/Reminders \
        org.varnik.Reminders.Cancel array:string: >/dev/null 2>&1
}
# Until the alert opens, the application answers each call within a second.
answers_until_alert() { # description
    for _ in $(seq "$(tries 10)"); do
        answers || fail "$1: the application did not answer within a second while the store was locked"
        [ -n "$(alert_window || true)" ] && break
        sleep 0.1
    done
    [ -n "$(alert_window || true)" ] || fail "$1: no alert opened"
    wait_window_still "the alert ($1)" "$(alert_window)"
    echo "ok: $1: the application answered throughout, and the alert opened"
}
# The failed save's sentence names the other program and not the disk; the general sentence logs
# "Action failed" and asks for disk space.
blames_no_disk() { # description, lines of the log before
    tail -n +"$(($2 + 1))" "$log" >"$home/since.log"
    grep -q "Action failed" "$home/since.log" && fail "$1: the failure got the general sentence that blames the disk"
    echo "ok: $1: the sentence is the busy store's own"
}
close_alert() { # description
    xdotool windowfocus --sync "$(alert_window)" 2>/dev/null || true
    xdotool key Return
    wait_until "the alert closes ($1)" 10 -- no_alert
    window_geometry "$window"
}

part_composer() {
    local lines
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "Busy todo"
    hold_write_lock
    lines=$(wc -l <"$log")
    xdotool key Return
    answers_until_alert "composer"
    blames_no_disk "composer" "$lines"
    close_alert "composer"
    expect "composer: nothing is stored under the lock" "select count(*) from entry where content = 'Busy todo'" "0"
    release_write_lock
    settle
    xdotool key Return
    expect "composer: once the lock is gone the todo is stored, once" \
        "select count(*) from entry where content = 'Busy todo'" "1"
    xdotool key Escape
    settle
}

part_editor() {
    local lines
    edit_new_text_entry "Notes"
    hold_write_lock
    lines=$(wc -l <"$log")
    xdotool type "A"
    answers_until_alert "editor"
    blames_no_disk "editor" "$lines"
    close_alert "editor"
    release_write_lock
    settle
    xdotool key Escape
    expect "editor: once the lock is gone the text is stored" \
        "select count(*) from entry where content = 'NotesA'" "1"
    settle
}

part_quit() {
    local lines
    edit_new_text_entry "Quitting"
    hold_write_lock
    xdotool type "Z"
    answers_until_alert "autosave before the quit"
    close_alert "autosave before the quit"
    lines=$(wc -l <"$log")
    xdotool key --clearmodifiers ctrl+q
    answers_until_alert "Ctrl+Q"
    has_ended "$app" && fail "Ctrl+Q under the lock ended the application with the text unsaved"
    blames_no_disk "Ctrl+Q" "$lines"
    close_alert "Ctrl+Q"
    release_write_lock
    quit_app
    expect "quit: once the lock is gone Ctrl+Q stores the text" \
        "select count(*) from entry where content = 'QuittingZ'" "1"
}

start_app
part_composer
part_editor
part_quit
echo "1 passed, 0 failed"
