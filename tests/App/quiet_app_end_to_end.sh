#!/usr/bin/env bash
# End to end: Varnik started from a terminal as a person starts it (no logging settings of its own) prints
# nothing while it opens its windows, stores an entry and quits, on a desktop without the settings portal or a
# notification service, and still prints the warning when a file it reads at start cannot be used. Needs Xvfb,
# openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

out=$home/terminal.out
fail() { echo "FAIL: $1"; echo "--- terminal"; cat "$out"; exit 1; }

# Starts Varnik as a terminal does, waits for its main window and focuses it.
start_quiet() {
    local now_ms
    clock_ms
    env -u QT_LOGGING_RULES -u QT_LOGGING_CONF -u QT_MESSAGE_PATTERN "$varnik" >"$out" 2>&1 &
    app=$!
    track "$app"
    wait_main_window "$now_ms"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

start_quiet
expect "the Inbox is made" "select count(*) from board where system_identifier = 'inbox'" "1"
# The composer of the board the window opens on takes what is typed; Return stores it.
xdotool key --clearmodifiers ctrl+n
xdotool type --delay 30 "quiet entry"
xdotool key Return
expect "the typed entry is stored" "select count(*) from entry where content = 'quiet entry'" 1
# Settings opened and closed, then quit.
xdotool key --clearmodifiers ctrl+comma
wait_until "Settings opens" 15 -- search_windows --onlyvisible --name '^Settings'
xdotool key --clearmodifiers ctrl+w
wait_until "Settings closes" 15 -- bash -c "! search_windows --onlyvisible --name '^Settings'"
quit_app
[ -s "$out" ] && fail "Varnik printed in ordinary use"
echo "ok: Varnik prints nothing in ordinary use"

# Preferences that are no file of Varnik's: the warning still shows.
ln -sf /dev/zero "$XDG_CONFIG_HOME/varnik/preferences.json"
start_quiet
wait_until "the warning about the preferences shows" 15 -- grep -q "Preferences file could not be used" "$out"
echo "ok: Varnik still prints its warnings"
quit_app
echo "1 passed, 0 failed"
