#!/usr/bin/env bash
# End to end: what is typed is what is stored, with the machine busy and with the store locked by another
# process. Starts the real application under Xvfb with openbox, a private home and its own session bus, and,
# as a person types:
#   todo  double-clicks a todo, types "!", and with another process holding the store's write lock presses
#         Return (an alert; OK) and clicks the board's blank space (the alert again; OK): the todo editor
#         still has the keyboard, so once the lock is gone "?" and Return save "Buy milk!?";
#   fast  types 40 entries into a composer, each followed by Return, 10 ms between keys, while busy loops
#         keep every core busy: all 40 are stored exactly, in order;
#   lock  edits a text entry while another process holds the lock: types "ABCD" before the autosave fails
#         under the lock; the alert opens after them, they stay in the draft (stored once the lock is
#         gone), and none of them acts on the alert; then, with the lock held and the alert open again,
#         SIGTERM ends the application within a second;
#   ending  with another process holding the lock, SIGTERM ends the application within a second also while
#         an autosave waits on the lock: sent a second after "Q" was typed into a text entry (the first
#         save waits), and sent 0.3 s after the alert of that save opened, "RST" having been typed while it
#         waited (their own save waits by then). What was stored before stays.
# The parts run in this order, or only those named after the binary. Needs Xvfb, openbox, xdotool and sqlite3:
# without them it fails, never skips.
set -euo pipefail
varnik=$1
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(todo fast lock ending)

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/board_steps.sh"

fail() {
    echo "FAIL: $1"
    cat "$log"
    exit 1
}
content_of() { query "select group_concat(content, '|') from (select content from entry where $1 order by sort_order)"; }
# The alert of the application that is open now, if any: a shown window of its own other than the main one.
alert_window() {
    search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF "$window" | head -n1
}
no_alert() { [ -z "$(alert_window || true)" ]; }
failures() { grep -c "persistence failed" "$log" || true; }
# Waits for the alert of the next failed save (the log counts one more failed save than `before`; the alert
# then opens) and presses its OK with Return.
alert_then_ok() { # before, description
    local before=$1
    wait_until "the save fails under the lock ($2)" 30 -- bash -c "[ \$(grep -c 'persistence failed' '$log') -gt $before ]"
    wait_until "the alert opens ($2)" 10 -- alert_window
    local alert
    alert=$(alert_window)
    wait_window_still "the alert ($2)" "$alert"
    xdotool windowfocus --sync "$alert" 2>/dev/null || true
    xdotool key Return
    wait_until "the alert closes ($2)" 10 -- no_alert
    window_geometry "$window"
}

part_todo() {
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "Buy milk"
    xdotool key Return
    expect "the todo is stored" "select count(*) from entry where content = 'Buy milk'" "1"
    xdotool key Escape
    settle
    # The first row's text (the window is at 1000 x 700 in the screen's corner).
    xdotool mousemove --sync $((X + 400)) $((Y + 162)) click --repeat 2 --delay 80 1
    settle
    xdotool key End
    xdotool type "!"
    settle
    hold_write_lock
    local count
    count=$(failures)
    xdotool key Return
    alert_then_ok "$count" "Return in the todo's editor"
    # Blank space of the board, well below its rows.
    count=$(failures)
    xdotool mousemove --sync $((X + 700)) $((Y + 520)) click 1
    alert_then_ok "$count" "a click on the board's blank space"
    release_write_lock
    settle
    xdotool type "?"
    xdotool key Return
    expect "the todo editor had the keyboard after the alert: the typed text is saved" \
        "select count(*) from entry where content = 'Buy milk!?'" "1"
    xdotool key Escape
    settle
}

part_fast() {
    keys ctrl+shift+n
    settle
    # One xdotool run types them all, Return included, so every key follows the one before by 10 ms.
    local typed=() expected=""
    for n in $(seq 10 49); do
        typed+=(i t e m "${n:0:1}" "${n:1:1}" Return)
        expected+="${expected:+|}item$n"
    done
    # More busy loops than cores, as on a loaded machine; they end right after the typing.
    local busy=()
    for _ in $(seq 12); do
        sh -c 'while :; do :; done' &
        busy+=($!)
        track $!
    done
    xdotool key --delay 10 "${typed[@]}"
    kill "${busy[@]}"
    expect "all 40 entries typed right after Return are stored exactly, in order" \
        "select group_concat(content, '|') from (select content from entry where content not like 'Buy milk%' order by sort_order)" \
        "$expected"
    xdotool key Escape
    settle
}

part_lock() {
    edit_new_text_entry "Notes"
    hold_write_lock
    local count
    count=$(failures)
    # The autosave runs half a second after the last key and fails a moment later under the lock; these keys
    # are typed before its alert opens.
    xdotool type --delay 20 "ABCD"
    wait_until "the autosave fails under the lock" 30 -- bash -c "[ \$(grep -c 'persistence failed' '$log') -gt $count ]"
    wait_until "the alert opens" 10 -- alert_window
    local alert
    alert=$(alert_window)
    wait_window_still "the alert" "$alert"
    alert_window >/dev/null || fail "a key typed before the alert opened closed it"
    echo "ok: the alert stays open after the keys typed before it"
    release_write_lock
    xdotool windowfocus --sync "$alert" 2>/dev/null || true
    xdotool key Return
    wait_until "the alert closes" 10 -- no_alert
    window_geometry "$window"
    settle
    xdotool key Escape
    expect "the keys typed while the save waited stayed in the draft and are stored" \
        "select count(*) from entry where content = 'NotesABCD'" "1"

    # With the lock held and the alert open, SIGTERM (a logout) ends the application within a second.
    settle
    xdotool key Return
    settle
    xdotool key ctrl+End
    hold_write_lock
    count=$(failures)
    xdotool type "E"
    wait_until "the autosave fails under the lock again" 30 -- bash -c "[ \$(grep -c 'persistence failed' '$log') -gt $count ]"
    wait_until "the alert opens again" 10 -- alert_window
    wait_window_still "the alert" "$(alert_window)"
    expect_ended_on_sigterm "with the alert open"
    release_write_lock
}

# SIGTERM, and the application has ended within a second.
expect_ended_on_sigterm() { # when
    kill -TERM "$app"
    for _ in $(seq "$(tries 1)"); do
        has_ended "$app" && break
        sleep 0.1
    done
    has_ended "$app" || fail "SIGTERM $1 did not end the application within a second"
    echo "ok: SIGTERM $1 ended the application within a second"
}

part_ending() {
    local member count text
    for member in "first save" "second save"; do
        has_ended "$app" && start_app
        text="Ending ${member%% *}"
        edit_new_text_entry "$text"
        hold_write_lock
        count=$(failures)
        xdotool type "Q"
        # The autosave runs half a second after the key and then waits on the lock.
        sleep 1
        if [ "$member" = "first save" ]; then
            expect_ended_on_sigterm "while the autosave waits on the lock"
        else
            xdotool type --delay 20 "RST"
            wait_until "the autosave fails under the lock ($member)" 30 -- bash -c "[ \$(grep -c 'persistence failed' '$log') -gt $count ]"
            wait_until "the alert opens ($member)" 10 -- alert_window
            sleep 0.3
            expect_ended_on_sigterm "with the alert open and the next autosave waiting on the lock"
        fi
        release_write_lock
        expect "what was stored before the lock stays ($member)" \
            "select count(*) from entry where content = '$text'" "1"
    done
}

start_app
for part in "${parts[@]}"; do
    "part_$part"
done
if ! has_ended "$app"; then
    quit_app
fi
echo "1 passed, 0 failed"
