#!/usr/bin/env bash
# End to end: a person types slowly into a text entry's editor, one key every 0.7 s (longer than the pause
# after which the editor saves), while another process (sqlite3 in a transaction it keeps open) holds the
# store's write lock:
#   lock stays   no alert opens while the keys come, so every key lands in the text; "Unable to Save Text"
#                opens once the typing has stopped for long, OK closes it, and once the lock is gone the whole
#                text is stored;
#   pause        " k", a pause of two seconds (the time an alert once took to open, as the word came), then
#                " word": no alert opens as the typing resumes, and once the lock is gone the whole text is
#                stored without a further key;
#   lock passes  the lock goes after the second key: no alert opens at all and the whole text is stored.
# Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"
source "$(dirname "$0")/../Support/refusal_steps.sh"

title="Unable to Save Text"

# Types `text` a key at a time, 0.7 s apart, as a slow person does; no alert may open meanwhile. With
# `release_after` N, the other process lets go of the lock after the Nth key. An alert may come once the
# typing has stopped for long (five seconds): on a machine so busy that a look for it takes that long after a
# key, one seen then is that alert, not one that took a key.
type_slowly() { # text, [release_after]
    local i key last=0
    for ((i = 0; i < ${#1}; i++)); do
        key=${1:i:1}
        alert_gone "$title" || [ "$(($(now_ms) - last))" -ge 4000 ] ||
            fail "the alert opened while typing, before the key '$key' (the keys go into it)"
        xdotool type "$key"
        last=$(now_ms)
        [ "$((i + 1))" = "${2:-0}" ] && release_write_lock
        sleep 0.7
    done
    alert_gone "$title" || [ "$(($(now_ms) - last))" -ge 4000 ] ||
        fail "the alert opened while typing, before the last key had been read"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_app
settle

# The lock stays: the alert waits for the pause.
edit_new_text_entry "Slow"
hold_write_lock
type_slowly " typing"
wait_until "\"Unable to Save Text\" opens once the typing has stopped for long" 20 -- alert_shown "$title"
wait_window_still "the alert" "$(alerts "$title" | head -n1)"
xdotool key Return
wait_until "Return closes the alert" 10 -- alert_gone "$title"
settle
expect "lock stays: nothing is stored under the lock" "select count(*) from entry where content = 'Slow'" "1"
release_write_lock
xdotool key Escape
expect "lock stays: every key typed before the alert is in the stored text" \
    "select count(*) from entry where content = 'Slow typing'" "1"
settle

# A pause before the next word: the word goes into the text, not into an alert, and the text is stored once
# the lock goes, with no key after it.
edit_new_text_entry "Paused"
hold_write_lock
xdotool type --delay 20 " k"
sleep 2 # the person stops to think
xdotool type --delay 20 " word"
# The alert once opened as the typing resumed; it may come only once the typing has stopped for long.
quiet_until=$(($(now_ms) + 1500))
while [ "$(now_ms)" -lt "$quiet_until" ]; do
    alert_gone "$title" || fail "pause: the alert opened as the typing resumed (the keys go into it)"
    sleep 0.1
done
echo "ok: pause: no alert as the typing resumed"
expect "pause: nothing is stored under the lock" "select count(*) from entry where content = 'Paused'" "1"
release_write_lock
expect "pause: once the lock is gone the whole text, the word after the pause too, is stored without a key" \
    "select count(*) from entry where content = 'Paused k word'" "1"
xdotool key Escape
settle

# The lock passes after the second key: no alert at all.
edit_new_text_entry "Brief"
hold_write_lock
type_slowly " lock" 2
expect "lock passes: the whole text is stored without a word" \
    "select count(*) from entry where content = 'Brief lock'" "1"
# An autosave still failing would open its alert within a few seconds of the last key.
for _ in $(seq 30); do
    alert_gone "$title" || fail "lock passes: the alert opened though the text was stored"
    sleep 0.1
done
echo "ok: lock passes: no alert"
xdotool key Escape
settle
quit_app
expect "the texts as typed" \
    "select count(*) from entry where content in ('Slow typing', 'Paused k word', 'Brief lock')" "3"
echo "1 passed, 0 failed"
