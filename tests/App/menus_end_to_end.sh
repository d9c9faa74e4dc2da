#!/usr/bin/env bash
# End to end under Xvfb and openbox: the menus and the application's keys as a person uses them.
# An entry being edited keeps editing when the Edit menu is opened, with the mouse and with Alt+E: Copy
# (clicked in the menu, or reached with Down and chosen with Return) puts the selected word on the clipboard,
# and the keys typed next still edit the entry.
# "Delete Board?" keeps the board on Return and deletes it after one Tab. In the Desktop Board, Ctrl+N opens
# a new text on its board and Ctrl+Q quits; Ctrl+Q quits from Quick Entry too. Checked in the store, on the
# clipboard and by the process ending. Needs Xvfb, openbox, xdotool, xclip, x11-utils and sqlite3: without
# them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
wait_window() { # name pattern; prints the window once it has the keyboard
    local found=""
    for _ in $(seq "$(tries 10)"); do
        found=$(find_window "$1")
        [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || return 1
    for _ in $(seq "$(tries 5)"); do
        xdotool windowactivate "$found" 2>/dev/null || true
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
# The board's first row, where the entry and its composer show.
row=(230 140 760 80)
keys() { after_change "the keys $*" "${row[@]}" -- xdotool key --clearmodifiers "$@"; }

# The Edit menu's Copy, clicked: the menu opens below the menu bar with Undo, Redo, a divider, Cut, Copy.
copy_y=78
click_copy() { # menu window
    local info mx my
    info=$(xwininfo -id "$1")
    mx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    my=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove --sync $((mx + 30)) $((my + copy_y)) click 1
}

start_app
expect "the Inbox is made" "select count(*) from board where system_identifier = 'inbox'" "1"

# 1. An entry to edit.
keys ctrl+n
xdotool type --delay 20 "Copy this word"
xdotool key --clearmodifiers Escape
expect "the entry is stored" "select count(*) from entry where content = 'Copy this word'" "1"
# Edits the entry, selects its last word (`word`), opens the Edit menu the way given (`how`, a command) and
# clicks Copy; then the word is on the clipboard and the entry, still being edited, takes `more` at its end.
copy_from_menu() { # description, word, more, how...
    local description=$1 word=$2 more=$3 content
    shift 3
    content=$(query "select content from entry where type_raw_value = 'text'")
    before=$(visible_windows)
    xdotool key --clearmodifiers Return
    # The editor has the keys once the formatting bar shows over its selected word; until then the keys are
    # sent again (they select the same word each time).
    for _ in $(seq 20); do
        xdotool key --clearmodifiers ctrl+End ctrl+shift+Left
        new_window "$before" 10 >/dev/null && break
    done
    new_window "$before" 1 >/dev/null || fail "the entry did not open for editing with its last word selected"
    xdotool key --clearmodifiers ctrl+End ctrl+shift+Left
    printf 'nothing yet' | xclip -selection clipboard
    before=$(visible_windows)
    "$@"
    menu=$(new_window "$before") || fail "the Edit menu did not open $description"
    # Copy is chosen with the keys given in `copy_keys`, else clicked.
    if [ -n "${copy_keys:-}" ]; then
        xdotool key --clearmodifiers $copy_keys
    else
        click_copy "$menu"
    fi
    wait_until "Copy from the menu opened $description puts the word on the clipboard" 5 -- clipboard_is "$word"
    echo "ok: the menu opened $description copied the selected word"
    xdotool key --clearmodifiers ctrl+End
    xdotool type --delay 20 "$more"
    xdotool key --clearmodifiers Escape
    expect "the entry was still being edited after the menu opened $description" \
        "select count(*) from entry where content = '$content$more'" "1"
}
copy_from_menu "with the mouse" "word" " again" xdotool mousemove --window "$window" 55 10 click 1
copy_from_menu "with Alt+E" "again" " more" xdotool key --clearmodifiers alt+e
# Alt+E opens the menu on Cut; Down goes to Copy, which the keys leave enabled for the entry being edited.
copy_keys="Down Return" copy_from_menu "with Alt+E and the arrow keys" "more" " keys" xdotool key --clearmodifiers alt+e

# The search field keeps its selection for the menu as well.
after_change "Ctrl+F opens the search" 230 60 400 40 -- xdotool key --clearmodifiers ctrl+f
xdotool type --delay 20 "alpha beta"
xdotool key --clearmodifiers ctrl+shift+Left
before=$(visible_windows)
xdotool mousemove --window "$window" 55 10 click 1
menu=$(new_window "$before") || fail "the Edit menu did not open over the search"
click_copy "$menu"
wait_until "Copy from the menu puts the search field's selected word on the clipboard" 5 -- clipboard_is "beta"
echo "ok: the menu copied the search field's selected word"

# 2. "Delete Board?" keeps the board on Return; one Tab away, it deletes.
xdotool mousemove --window "$window" 80 290 click 1
wait_window '^New Board$' >/dev/null || fail "the New Board dialog did not open"
xdotool type --delay 30 'Work'
xdotool key Return
expect "the board Work is made" "select count(*) from board where name = 'Work'" "1"
# A right click soon after another at the same point makes a double click: its menu stays open all the same.
# (The steps of "Delete Board?" below, twice at one point, can take less than the double-click time too.)
xdotool mousemove --window "$window" 80 251
before=$(visible_windows)
xdotool click 3 sleep 0.1 key Escape sleep 0.1 click 3
new_window "$before" >/dev/null || fail "a right click right after another opened no menu"
# Still open half a second on (the first click's menu went with the Escape).
sleep 0.5
new_window "$before" 1 >/dev/null || fail "the menu of a right click right after another did not stay open"
xdotool key --clearmodifiers Escape
menu_closed() { [ "$(visible_windows)" = "$before" ]; }
wait_until "Escape closes the board's menu" 5 -- menu_closed
echo "ok: a right click right after another opened the board's menu"
# Sets `dialog` (never called inside a command substitution: a `fail` there would print into the variable).
ask_delete() {
    before=$(visible_windows)
    xdotool mousemove --window "$window" 80 251 click 3
    new_window "$before" >/dev/null || fail "the board's menu did not open"
    xdotool key --clearmodifiers Up Return
    dialog=$(wait_window '^Delete Board\?$') || fail "the Delete Board? confirmation did not open"
}
ask_delete
xdotool key --clearmodifiers Return
wait_until "Return closes the confirmation" 5 -- bash -c "! search_windows --onlyvisible --name '^Delete Board\\?\$'"
expect "Return in Delete Board? keeps the board" "select count(*) from board where name = 'Work'" "1"
ask_delete
xdotool key --clearmodifiers Tab Return
expect "Tab, then Return deletes the board" "select count(*) from board where name = 'Work'" "0"

# 3. The Desktop Board, from the Window menu: Ctrl+N opens a new text on its board; Ctrl+Q quits.
before=$(visible_windows)
xdotool key --clearmodifiers alt+w
new_window "$before" >/dev/null || fail "the Window menu did not open"
xdotool key --clearmodifiers Up Return
desk=$(wait_window '^Desktop Board') || fail "the Desktop Board did not open"
xdotool key --clearmodifiers ctrl+n
wait_window_still "the Desktop Board's composer" "$desk"
xdotool type --delay 20 "From the desk"
xdotool key --clearmodifiers Escape
expect "Ctrl+N in the Desktop Board made a text on its board" \
    "select count(*) from entry where content = 'From the desk' and type_raw_value = 'text'" "1"
[ "$(xdotool getactivewindow)" = "$desk" ] || xdotool windowactivate --sync "$desk"
xdotool key --clearmodifiers ctrl+q
wait_until "Ctrl+Q in the Desktop Board quits" 15 -- has_ended "$app"
echo "ok: Ctrl+Q in the Desktop Board quit"

# 4. Ctrl+Q in Quick Entry.
start_app
timeout "$(scaled 30)" "$varnik" --quick-entry >/dev/null 2>&1 || fail "the second start did not hand over --quick-entry"
wait_window '^Quick Entry$' >/dev/null || fail "the Quick Entry panel did not get the keyboard"
xdotool key --clearmodifiers ctrl+q
wait_until "Ctrl+Q in Quick Entry quits" 15 -- has_ended "$app"
echo "ok: Ctrl+Q in Quick Entry quit"

echo "1 passed, 0 failed"
