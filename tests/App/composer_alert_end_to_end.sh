#!/usr/bin/env bash
# End to end: on a store the application can read but not write (a named pipe where the write-ahead log
# belongs), a new entry typed in the composer is refused once per attempt. Ctrl+N, typing, then a click on
# another board in the sidebar: one "Unable to Create Entry" alert opens, with the keyboard, so Return
# closes it; the board stays shown with the composer and its text (the draft is copied from a later alert's
# Copy Text); Escape in the composer tries again, with one alert again. Needs Xvfb, xdotool, xclip, xwd,
# sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }
source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
alerts() {
    local id
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ ^Unable\ to\ Create\ Entry ]] && echo "$id"
    done
    return 0
}
alert_shown() { [ -n "$(alerts)" ]; }
alert_gone() { [ -z "$(alerts)" ]; }
# The alerts of one attempt: once one is shown and has stopped changing, how many there are.
one_alert_for() { # part
    local shown
    wait_until "$1: the alert \"Unable to Create Entry\" opens" 20 -- alert_shown
    mapfile -t shown < <(alerts)
    wait_window_still "the alert" "${shown[0]}"
    # A second alert of the same attempt opens within a few turns of the first: the wait for the first to
    # stand still is long enough for it.
    mapfile -t shown < <(alerts)
    [ "${#shown[@]}" = 1 ] || fail "$1: ${#shown[@]} alerts \"Unable to Create Entry\" are shown for one attempt"
    echo "ok: $1: one alert"
}

write_store
sqlite3 "$store" "$(long_board_sql "$inbox" 1 0000000000000000000000E2E6)"
mkfifo -m 600 "$store-wal"
start_app
settle
grep -q "Opened the store read-only" "$log" || fail "the store was not opened read-only"

# A new text typed on the Inbox, then a click on Later in the sidebar.
keys ctrl+n
settle
xdotool type --delay 20 "kept draft"
settle
grab typed
header=$(region_hash typed $((X + 250)) $((Y + 55)) 400 45)
xdotool mousemove --sync $((X + 62)) $((Y + 251)) click 1
one_alert_for "a click on another board"
xdotool key Return
wait_until "Return closes the alert: it has the keyboard" 10 -- alert_gone
wait_still "the window after the alert" 0 0 "$WIDTH" "$HEIGHT"
alert_gone || fail "closing the alert tried again: another alert opened"
grab closed
[ "$(region_hash closed $((X + 250)) $((Y + 55)) 400 45)" = "$header" ] ||
    fail "the board changed while the new entry could not be created"
echo "ok: the Inbox stays shown with the composer"

# The composer has the keyboard and its text: Escape tries again, with one alert, whose Copy Text (a Tab
# from OK) copies the text still in the composer.
xdotool key Escape
one_alert_for "Escape in the composer"
printf 'nothing' | xclip -selection clipboard
xdotool key Tab space
wait_until "Copy Text closes the alert" 10 -- alert_gone
copied=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$copied" = "kept draft" ] || fail "the composer holds \"$copied\" instead of \"kept draft\""
echo "ok: the composer keeps its text"

# Discard Changes (two Tabs from OK) ends the composition; the Later board can then be opened.
xdotool key Escape
one_alert_for "Escape again"
xdotool key Tab Tab space
wait_until "Discard Changes closes the alert" 10 -- alert_gone
# (The pointer is still on Later: a synchronous move there would wait for a move that never comes.)
xdotool mousemove --sync $((X + 600)) $((Y + 400))
after_change "a click on Later opens it" "${board[@]}" -- xdotool mousemove --sync $((X + 62)) $((Y + 251)) click 1
alert_gone || fail "the discarded text was tried again"
quit_app
[ -p "$store-wal" ] || fail "the pipe is gone"
echo "4 passed, 0 failed"
