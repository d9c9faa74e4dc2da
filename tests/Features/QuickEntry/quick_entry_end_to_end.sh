#!/usr/bin/env bash
# End to end: starts the real application under Xvfb with a private home and its own session bus, closes its
# main window, asks the running instance for Quick Entry from a second start (`varnik --quick-entry`), types
# two todo lines as a person would, presses Return, and checks that the Inbox holds the two todos. Then it
# opens the Desktop Board from the main window's Window menu, closes the main window again, completes a todo
# with a click on its completion circle in the Desktop Board, and brings the main window back with the board's
# "Open Main App". Needs Xvfb, xdotool and sqlite3: without them this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

start_app

# Waits until a visible window's name matches (or, with "gone", until none does); prints its id. The name
# "main" stands for the main window, which is named after the pane it shows.
wait_window() { # name pattern, [gone]
    local found=""
    for _ in $(seq "$(tries 15)"); do
        if [ "$1" = main ]; then
            found=$(main_window || true)
        else
            found=$(search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        fi
        if [ "${2:-}" = gone ]; then [ -z "$found" ] && return 0; else [ -n "$found" ] && { echo "$found"; return 0; }; fi
        sleep 0.1
    done
    return 1
}

# Quick Entry works with the main window closed.
xdotool key --clearmodifiers ctrl+w
wait_window main gone || { echo "FAIL: Ctrl+W did not close the main window"; cat "$log"; exit 1; }

# The second start forwards --quick-entry to the running one and exits.
open_quick_entry

xdotool type --delay 20 "Buy milk"
xdotool key --clearmodifiers shift+Return
xdotool type --delay 20 "Call the bank"
xdotool key --clearmodifiers Return

for _ in $(seq "$(tries 10)"); do
    search_windows --onlyvisible --name '^Quick Entry$' >/dev/null 2>&1 || break
    sleep 0.1
done
if search_windows --onlyvisible --name '^Quick Entry$' >/dev/null 2>&1; then
    echo "FAIL: the panel stayed open after Return"; cat "$log"; exit 1
fi

store=$XDG_DATA_HOME/org.varnik.shared/Store/Primary.store
todos=$(sqlite3 "file:$store?mode=ro" "SELECT e.content FROM entry e JOIN board b ON e.board_pk = b.pk
    WHERE b.system_identifier = 'inbox' AND e.type_raw_value = 'todo' AND e.is_completed = 0
    ORDER BY e.sort_order")
expected=$'Buy milk\nCall the bank'
[ "$todos" = "$expected" ] || { echo "FAIL: the Inbox holds [$todos], expected [$expected]"; cat "$log"; exit 1; }

# The Desktop Board, opened from the main window's Window menu (starting Varnik again brings that window).
timeout "$(scaled 30)" "$varnik" >>"$home/second.log" 2>&1
window=$(wait_window main) || { echo "FAIL: starting again did not show the main window"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
window_geometry "$window"
wait_still "the main window shown again" 0 0 "$WIDTH" "$HEIGHT"
after_change "Alt+W opens the Window menu" 0 0 400 300 -- xdotool key --clearmodifiers alt+w
xdotool key Down Return
board=$(wait_window '^Desktop Board$') || { echo "FAIL: the Desktop Board did not open"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+w
wait_window main gone || { echo "FAIL: Ctrl+W did not close the main window"; cat "$log"; exit 1; }

# The board sits at the screen's corner at its default size, so the first row's completion circle has a
# known place.
xdotool windowmove --sync "$board" 0 0 2>/dev/null || true
xdotool windowsize --sync "$board" 380 500 2>/dev/null || true
wait_window_still "the Desktop Board at the corner" "$board"
window_geometry "$board"
xdotool mousemove --sync $((X + 111)) $((Y + 95)) click 1
expect "the todo is completed in the Desktop Board" \
    "select is_completed from entry where content = 'Buy milk'" "1"
expect "the other todo stays open" "select is_completed from entry where content = 'Call the bank'" "0"

# Open Main App, from the board's window menu at its top right corner.
after_change "the Desktop Board's window menu opens" $((WIDTH - 260)) 0 260 200 -- \
    xdotool mousemove --sync $((X + WIDTH - 24)) $((Y + 17)) click 1
xdotool key Down Return
wait_window main >/dev/null || { echo "FAIL: Open Main App did not show the main window"; cat "$log"; exit 1; }

quit_app
echo "1 passed, 0 failed"
