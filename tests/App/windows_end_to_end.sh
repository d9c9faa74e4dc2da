#!/usr/bin/env bash
# End to end under Xvfb and openbox, in American English: every window the run opens (the main window, New
# Board, Quick Entry, Settings opened with the pointer in the screen's corner) lies wholly on the screen,
# its window manager's frame included, and New Board offers neither minimise nor maximise. In Quick Entry a
# board chosen with the mouse keeps the keys that follow for the text, and a reminder typed whole into its
# date and time field is saved. After a restart the main window comes back with the frame it had; a frame
# saved for a screen that is gone is brought onto this one. Needs Xvfb, openbox, xdotool, x11-utils and
# sqlite3: without them it fails, never skips.
set -euo pipefail
real_varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

# The locale gives the date and time forms typed below; Qt reads it from the environment alone.
varnik=$home/varnik-en-us
printf '#!/bin/sh\nLC_ALL=en_US.UTF-8 exec "%s" "$@"\n' "$real_varnik" >"$varnik"
chmod +x "$varnik"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
wait_window() { # name pattern; prints the window
    local found=""
    for _ in $(seq "$(tries 10)"); do
        found=$(find_window "$1")
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

# The client area (x y width height).
client_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                        /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'; }
expect_on_screen() { # description, window
    for _ in $(seq "$(tries 3)"); do frame_is_on_screen "$2" && { echo "ok: $1 lies on the screen"; return 0; }; sleep 0.1; done
    fail "$1 reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $FRAME"
}

# The Desktop Board was left at the screen's top edge, its title bar above the screen.
printf '{"Varnik.DesktopBoard":[0,0,380,500]}\n' >"$XDG_CONFIG_HOME/varnik/window-frames.json"
start_app --as-placed
expect_on_screen "the main window" "$window"
expect "the Inbox is made" "select count(*) from board where system_identifier = 'inbox'" "1"

# A board to choose in Quick Entry, from the sidebar's New Board (below the Inbox).
xdotool mousemove --window "$window" 80 290 click 1
dialog=$(wait_window '^New Board$') || fail "the New Board dialog did not open"
expect_on_screen "the New Board dialog" "$dialog"
# The dialog asks for no minimise or maximise button or function (Motif hints: functions, decorations);
# openbox keeps minimising for every window whatever it asks, but offers maximising only where asked.
window_property hints "$dialog" _MOTIF_WM_HINTS
read -r _ functions decorations _ <<<"${hints//,/}"
[ $((functions & 0x18)) -eq 0 ] && [ $((decorations & 0x60)) -eq 0 ] ||
    fail "the New Board dialog asks for minimise or maximise: $hints"
offers_no_maximising() {
    local actions
    window_property actions "$dialog" _NET_WM_ALLOWED_ACTIONS
    [[ $actions != *_NET_WM_ACTION_MAXIMIZE* ]]
}
wait_until "openbox offers the New Board dialog no maximising" 5 -- offers_no_maximising
echo "ok: the New Board dialog offers neither minimise nor maximise"
xdotool type --delay 30 'Work'
xdotool key Return
expect "the board Work is made" "select count(*) from board where name = 'Work'" "1"

# Quick Entry: the board picker is the first control of the card.
timeout "$(scaled 30)" "$varnik" --quick-entry >/dev/null 2>&1 || fail "the second start did not hand over --quick-entry"
panel=$(wait_window '^Quick Entry$') || fail "the Quick Entry panel did not appear"
expect_on_screen "the Quick Entry panel" "$panel"
wait_until "the Quick Entry panel has the focus" 5 -- has_focus "$panel"
# The list opens over the picker, a window of its own: Inbox, then Work.
visible_windows() { search_windows --onlyvisible --classname . 2>/dev/null | wc -l; }
more_windows_than() { [ "$(visible_windows)" -gt "$1" ]; }
at_most_windows() { [ "$(visible_windows)" -le "$1" ]; }
windows_before=$(visible_windows)
xdotool mousemove --window "$panel" 105 99 click 1
wait_until "the board list opens" 5 -- more_windows_than "$windows_before"
grab board-list
xdotool mousemove --window "$panel" 105 122 click 1
wait_until "the board list closes" 5 -- at_most_windows "$windows_before"
xdotool type --delay 30 "Draft report"
grab typed-after-choosing
xdotool key Return
expect "the typed todo went to the chosen board, whole" \
    "select b.name || ':' || e.content from entry e join board b on e.board_pk = b.pk where e.type_raw_value = 'todo'" \
    "Work:Draft report"

# A reminder typed into its field: Schedule, then by Tab (the popover draws nothing under Xvfb) the due
# toggle, the Reminder toggle, the preset and the date and time field, where the whole text is replaced by
# tomorrow at 9:30 in the locale's form; Return takes it and saves the schedule.
timeout "$(scaled 30)" "$varnik" --quick-entry >/dev/null 2>&1 || fail "the second start did not hand over --quick-entry"
panel=$(wait_window '^Quick Entry$') || fail "the Quick Entry panel did not appear again"
wait_until "the Quick Entry panel has the focus" 5 -- has_focus "$panel"
windows_before=$(search_windows --onlyvisible --classname . 2>/dev/null | sort)
count_before=$(wc -l <<<"$windows_before")
xdotool mousemove --window "$panel" 835 99 click 1
wait_until "the schedule editor opens" 5 -- more_windows_than "$count_before"
editor=$(comm -13 <(echo "$windows_before") <(search_windows --onlyvisible --classname . | sort) | head -n1)
height_of() { xwininfo -id "$1" | awk '/^  Height/{print $2}'; }
taller_than() { [ "$(height_of "$1")" -gt "$2" ]; }
editor_height=$(height_of "$editor")
xdotool key Tab Tab space
wait_until "the reminder's controls show" 5 -- taller_than "$editor" "$editor_height"
xdotool key Tab Tab ctrl+a
reminder_day=$(LC_ALL=C date -d tomorrow '+%b %-d, %Y')
xdotool type --delay 30 "$reminder_day, 9:30 AM"
xdotool key Return
wait_until "the schedule editor closes" 5 -- at_most_windows "$count_before"
xdotool type --delay 30 "Call the bank"
xdotool key Return
expect "the typed reminder is kept: tomorrow at 9:30" \
    "select strftime('%Y-%m-%d %H:%M', reminder_date + 978307200, 'unixepoch', 'localtime') from entry
     where content = 'Call the bank'" "$(date -d tomorrow +%Y-%m-%d) 09:30"

# Settings, opened with the pointer in the screen's far corner.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove $((screen_width - 5)) $((screen_height - 5))
xdotool key --clearmodifiers ctrl+comma
settings=$(wait_window '^Settings$') || fail "Settings did not open"
expect_on_screen "the Settings window" "$settings"
# Left partly below the screen and closed, it opens again wholly on the screen.
xdotool windowmove --sync "$settings" 300 450
# openbox closes the active window on Alt+F4: the key waits until that is Settings.
# A click on it, as a person would, makes it active.
# A click that lands while openbox is still taking in the move is lost now and then: click again until it
# takes.
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
click_active() { is_active "$1" || { xdotool mousemove --window "$1" 300 8 click 1; sleep 0.2; is_active "$1"; }; }
wait_until "Settings is the active window" 5 -- click_active "$settings"
xdotool key --clearmodifiers alt+F4
wait_until "Settings closes" 5 -- bash -c "! search_windows --onlyvisible --name '^Settings\$' | grep -q ."
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+comma
settings=$(wait_window '^Settings$') || fail "Settings did not open again"
expect_on_screen "the Settings window opened again" "$settings"

# The Desktop Board, from the main window's Window menu.
xdotool windowfocus --sync "$window" 2>/dev/null || true
windows_before=$(visible_windows)
xdotool key --clearmodifiers alt+w
wait_until "the Window menu opens" 5 -- more_windows_than "$windows_before"
xdotool key Down Return
board=$(wait_window '^Desktop Board$') || fail "the Desktop Board did not open"
expect_on_screen "the Desktop Board" "$board"

# The main window's frame is kept: moved and sized as a person would, then Varnik quits and starts again.
xdotool windowmove --sync "$window" 140 60
xdotool windowsize --sync "$window" 1000 680
wait_until "the main window is 1000 x 680" 5 -- bash -c "xwininfo -id $window | grep -q 'Width: 1000' && xwininfo -id $window | grep -q 'Height: 680'"
kept=$(client_of "$window")
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
start_app --as-placed
[ "$(client_of "$window")" = "$kept" ] || fail "the main window came back at $(client_of "$window"), not $kept (x y width height)"
echo "ok: the main window came back with its frame ($kept)"
expect_on_screen "the restored main window" "$window"
grab restored

# A frame kept for a screen that is gone comes back on this one.
quit_app
frames=$XDG_CONFIG_HOME/varnik/window-frames.json
grep -q '"Varnik.MainWindow"' "$frames" || fail "no main window frame was kept: $(cat "$frames")"
printf '{"Varnik.MainWindow":[2400,1300,1000,680]}\n' >"$frames"
start_app --as-placed
expect_on_screen "the main window kept for a screen that is gone" "$window"
grab brought-back

quit_app
echo "1 passed, 0 failed"
