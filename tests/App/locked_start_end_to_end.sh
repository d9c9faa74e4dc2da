#!/usr/bin/env bash
# End to end: the real application started while another process (sqlite3 in a transaction it keeps open)
# holds the store locked, first with the store in the older rollback-journal mode (as an earlier version or
# a copied file leaves it), then in the write-ahead-log mode the application keeps it in:
#   journal  the main window appears about as soon as an unlocked start's does (not after ten seconds), says "Data unavailable" (the window keeps the
#            application's name, as no pane shows) while the lock lasts, and once the lock goes shows the
#            Inbox without a restart; a todo typed then is stored;
#   wal      the main window appears as soon, with the Inbox (readers never wait for the lock), and
#            once the lock goes a todo typed is stored.
# Needs Xvfb, openbox, xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
describe_failure() { query "select content from entry order by sort_order" | sed 's/^/stored: /'; }
# How much longer than an unlocked start a start under the lock may take to show its window, in
# milliseconds, beyond twice the unlocked start's time (the load of the machine varies from one start to
# the next). Before, it waited twice for the store's usual lock wait (five seconds) before the window came.
lock_delay=1000

window_name() { xdotool getwindowname "$window" 2>/dev/null; }
shows_inbox() { [ "$(window_name)" = "Inbox — Varnik" ]; }
# Starts the application and sets `elapsed` to the milliseconds its main window took to show.
start_timed() { # description
    local begun
    begun=$(date +%s%N)
    QT_LOGGING_RULES="varnik.*.info=true" "$varnik" >>"$log" 2>&1 &
    app=$!
    track "$app"
    window=""
    for _ in $(seq $(($(tries 6) * 5))); do
        window=$(main_window || true)
        [ -n "$window" ] && break
        sleep 0.02
    done
    [ -n "$window" ] || fail "$1: the main window did not appear"
    elapsed=$((($(date +%s%N) - begun) / 1000000))
    xdotool windowmove --sync "$window" 0 0 2>/dev/null || true
    xdotool windowsize --sync "$window" 1000 700 2>/dev/null || true
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    window_geometry "$window"
}
# Starts the application with the lock held; fails unless its main window shows within `lock_delay` of
# twice the unlocked start's time.
start_locked() { # description
    start_timed "$1"
    [ "$elapsed" -le $((2 * unlocked + lock_delay)) ] ||
        fail "$1: the main window took $elapsed ms to appear under the lock (an unlocked start: $unlocked ms)"
    echo "ok: $1: the main window appeared after $elapsed ms under the lock (an unlocked start: $unlocked ms)"
}
# The main window's middle, where "Data unavailable" is drawn, shows its title and sentence: lines of text.
has_text() { # name
    local lines
    grab "$1"
    lines=$(region_lines "$1" $((X + 100)) $((Y + 60)) 800 560)
    [ "$lines" -ge 2 ]
}
add_todo() { # text
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# A store made by a first run, with the Inbox; a second start, unlocked, for the time a start takes here;
# then the store is put in the rollback-journal mode.
start_app
wait_until "the Inbox shows" 30 -- shows_inbox
quit_app
start_timed "unlocked"
unlocked=$elapsed
wait_until "the Inbox shows (unlocked)" 30 -- shows_inbox
quit_app
[ "$(sqlite3 "$store" 'pragma journal_mode = delete')" = delete ] || fail "the store is not in the rollback-journal mode"

part_journal() {
    hold_write_lock
    start_locked "journal"
    wait_window_still "the main window under the lock" "$window"
    [ "$(window_name)" = Varnik ] || fail "journal: under the lock the window shows '$(window_name)', not Data unavailable"
    has_text "journal-locked" || fail "journal: under the lock the window shows no text"
    echo "ok: journal: under the lock the window says the data is unavailable"
    release_write_lock
    wait_until "the Inbox shows once the lock is gone (journal)" 10 -- shows_inbox
    echo "ok: journal: once the lock went the Inbox shows"
    settle
    add_todo "After the lock"
    expect "journal: a todo typed once the lock went is stored" \
        "select count(*) from entry where content = 'After the lock'" "1"
    quit_app
}

part_wal() {
    [ "$(query 'pragma journal_mode')" = wal ] || fail "wal: the store was not put in the write-ahead-log mode"
    hold_write_lock
    start_locked "wal"
    wait_until "the Inbox shows under the lock (wal)" 10 -- shows_inbox
    echo "ok: wal: under the lock the Inbox shows"
    release_write_lock
    settle
    add_todo "After the log lock"
    expect "wal: a todo typed once the lock went is stored" \
        "select count(*) from entry where content = 'After the log lock'" "1"
    quit_app
}

part_journal
part_wal
echo "1 passed, 0 failed"
