#!/usr/bin/env bash
# End to end under Xvfb and openbox, on a screen 1,440 wide: a board named with one unbroken word of 250
# characters, made as a person makes one. The entry menu's "Move to Board…" submenu, which lists it, stays
# within half the screen; in Settings > General, open since before the board was made, the Default Board
# picker takes the board (stored in the preferences) and, closed, shows its name cut to about thirty
# characters rather than the few its first items left room for. Needs Xvfb, openbox, xdotool, x11-utils and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1
session_screen=1440x900

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
find_window_named() { [ -n "$(find_window "$1")" ]; }
# Grabs one window as NAME.
grab_window() { # name, window
    dump_window "$home/$1.xwd" -id "$2"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
name=$(python3 -c 'print(("Householdfinancesandquarterlyplanning" * 7)[:250])')

start_app
expect "the Inbox is made" "select count(*) from board where system_identifier = 'inbox'" "1"
# Settings opens before the board is made: its pickers are shown with the names they had then.
xdotool key --clearmodifiers ctrl+comma
wait_until "Settings opens" 10 -- find_window_named "^Settings$"
settings=$(find_window "^Settings$")
wait_window_still "Settings" "$settings"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# An entry on the Inbox, then the board.
after_change "Ctrl+N opens a new text" 230 40 760 200 -- xdotool key --clearmodifiers ctrl+n
xdotool type --delay 20 "Move me"
xdotool key --clearmodifiers Escape
expect "the entry is stored" "select count(*) from entry where content = 'Move me'" "1"
xdotool mousemove --window "$window" 80 290 click 1
wait_until "the New Board dialog opens" 10 -- find_window_named '^New Board$'
xdotool windowactivate --sync "$(find_window '^New Board$')" 2>/dev/null || true
xdotool type --delay 5 "$name"
xdotool key --clearmodifiers Return
expect "the board is made with its whole name" "select count(*) from board where name = '$name'" "1"
click_at 60 216 # the Inbox

# 1. The entry's menu, and its "Move to Board…" submenu (Up, Up and Right from the menu's foot): at most
# half the screen wide.
menus_before=$(visible_windows)
xdotool mousemove --window "$window" 400 163 click 3
new_window "$menus_before" >/dev/null || fail "the entry's menu did not open"
before=$(visible_windows)
xdotool key --clearmodifiers Up Up Right
submenu=$(new_window "$before") || fail "the Move to Board submenu did not open"
window_geometry "$submenu"
[ "$WIDTH" -le $((1440 / 2)) ] || fail "the Move to Board submenu is $WIDTH wide on a screen of 1440"
echo "ok: the Move to Board submenu is $WIDTH wide"
window_geometry "$window"
xdotool key --clearmodifiers Escape Escape
menus_closed() { [ "$(visible_windows)" = "$menus_before" ]; }
wait_until "Escape closes the menus" 10 -- menus_closed

# 2. Settings > General, open since before the board was made: the board chosen in the Default Board picker
# (its list opened with a click, then Down and Return) is stored, and the closed picker shows the name as a
# line of text at least 120 pixels wide (a cut name of about thirty characters) from the picker's left.
xdotool windowactivate --sync "$settings" 2>/dev/null || xdotool windowfocus --sync "$settings"
wait_window_still "Settings with the board" "$settings"
picker=(139 369 205 23) # the Default Board picker, as wide as its first item "Inbox" needs at the least
before=$(visible_windows)
xdotool mousemove --window "$settings" $((picker[0] + 40)) $((picker[1] + 11)) click 1
new_window "$before" >/dev/null || fail "the Default Board picker's list did not open"
xdotool key --clearmodifiers Down Return
preferences=$XDG_CONFIG_HOME/varnik/preferences.json
board_id=$(query "select upper(hex(id)) from board where name = '$name'")
board_id=${board_id:0:8}-${board_id:8:4}-${board_id:12:4}-${board_id:16:4}-${board_id:20:12}
wait_until "the long-named board is the default board" 10 -- grep -q "\"defaultBoardID\": *\"$board_id\"" "$preferences"
# The name's first mark: the unbroken word up to its "…" ("W H GAP").
name_width() {
    grab_window settings "$settings"
    region_lead settings $((picker[0] + 2)) $((picker[1] + 3)) 400 $((picker[3] - 6)) | cut -d' ' -f1
}
shows_cut_name() { [ "$(name_width)" -ge 120 ]; }
wait_until "the closed Default Board picker shows the cut name (its first $(name_width) pixels shown)" 10 -- shows_cut_name
echo "ok: the closed Default Board picker shows the cut name over $(name_width) pixels"

quit_app
echo "1 passed, 0 failed"
