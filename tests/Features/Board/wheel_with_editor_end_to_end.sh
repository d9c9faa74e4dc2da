#!/usr/bin/env bash
# End to end on a board of 313 entries, written by another writer while the application is closed: the real
# application under Xvfb with openbox, a private home and its own session bus.
# - The third entry clicked, Ctrl+N opens a text composer below it and "Draft line" is typed. The list's scroll
#   bar is pressed and dragged down: the list moves, nothing is stored and " dragged" goes on into the
#   composer. Six single notches of the wheel over the list each move the rows up (the view goes down), none
#   brings the composer back; Page Down moves the list on. The keys still go into the composer, which kept its
#   text, nothing is stored until Return, which stores the whole text as one entry.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

write_store
fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }
{
    echo "BEGIN;"
    long_board_sql "$inbox" 313 6E1F0000000040008000000313
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 313 entries" "select count(*) from entry where board_pk = $inbox" "313"

start_app
settle
# The third entry's text, then a text composer below it.
click_at 420 $((board[1] + 190))
keys ctrl+n
settle
xdotool type --delay 20 "Draft line"
settle

# A strip of the list below the composer, right of the hovered row's controls: how far its rows moved up from one
# grab to the next.
strip=(380 300 400 120)
moved_up() { # earlier grab, later grab
    python3 "$support_dir/screen.py" shifted "$home/$2.xwd" "$home/$1.xwd" \
        $((X + strip[0])) $((Y + strip[1])) "${strip[2]}" "${strip[3]}" 250
}
strip_of() { region_hash "$1" $((X + strip[0])) $((Y + strip[1])) "${strip[2]}" "${strip[3]}"; }
nothing_stored() { # when
    expect "nothing is stored while the composer is open ($1)" \
        "select count(*) from entry where board_pk = $inbox" "313"
}

# The list's scroll bar (at the list's right edge, its handle at the top) pressed and dragged down.
grab top
xdotool mousemove --sync $((X + 966)) $((Y + 165))
xdotool mousedown 1
xdotool mousemove_relative --sync 0 40
xdotool mousemove_relative --sync 0 40
xdotool mouseup 1
settle
grab dragged
[ "$(strip_of top)" != "$(strip_of dragged)" ] || fail "the scroll bar dragged did not move the list"
echo "ok: the scroll bar dragged moved the list"
nothing_stored "after the scroll bar"
xdotool type --delay 20 " dragged"
nothing_stored "after typing on"

xdotool mousemove --sync $((X + 600)) $((Y + 400))
grab notch0
for notch in 1 2 3 4 5 6; do
    xdotool click 5
    settle
    grab "notch$notch"
    moved=$(moved_up "notch$((notch - 1))" "notch$notch")
    [ "$moved" -gt 0 ] ||
        fail "wheel notch $notch did not move the list down: its rows did not move up ($moved), the view went back"
    echo "ok: wheel notch $notch moved the rows up by $moved px"
done

keys Next
settle
grab paged
[ "$(strip_of notch6)" != "$(strip_of paged)" ] || fail "Page Down in the composer did not move the list"
echo "ok: Page Down in the composer moved the list"
nothing_stored "after the wheel and Page Down"

# The composer kept its text: the keys go on there and Return stores the whole text as one entry.
xdotool type --delay 20 " kept"
xdotool key Return
expect "the composer kept its text and stored it" \
    "select count(*) from entry where content = 'Draft line dragged kept'" "1"
expect "one entry was added" "select count(*) from entry where board_pk = $inbox" "314"

quit_app
echo "1 passed, 0 failed"
