#!/usr/bin/env bash
# End to end on what comes into view on long lists: the real application under Xvfb with openbox, a private
# home and its own session bus, on a store filled by another writer.
# - The Inbox holds 300 entries. Escape, then Ctrl+Shift+N: the composer opens at the end and shows whole
#   before anything is typed, so typing a letter changes its line alone and scrolls nothing; "/" in it
#   opens the block menu wholly on the screen, below or above its line and never over it.
# - Upcoming lists 160 overdue todos and, last, a todo of exactly 10,000 characters due in two days. After
#   Completed and back, the list is scrolled with the wheel to its end, where the long todo fills it; a
#   right-click on it and Escape, then a click at the same place and Ctrl+Return complete the long todo: a
#   list that jumped on the right-click would put another todo under the pointer.
# - With the Inbox's first entry (a text entry) selected, a composer opened and left with Escape scrolls
#   nothing, whichever way it was opened: Ctrl+Shift+T, the row's "+" and Text, Return at the entry's start.
#   The board then shows what it showed before the composer opened.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

# The open menu of the application: an override-redirect window (or one typed as a popup menu); sets
# MENU_X, MENU_Y, MENU_W and MENU_H to its place on the screen.
open_menu() {
    local id info type
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$window" ] && continue
        info=$(xwininfo -id "$id")
        window_property_once type "$id" _NET_WM_WINDOW_TYPE || continue
        if grep -q "Override Redirect State: yes" <<<"$info" || [[ $type == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]]; then
            MENU_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
            MENU_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
            MENU_W=$(awk '/^ *Width:/ {print $2}' <<<"$info")
            MENU_H=$(awk '/^ *Height:/ {print $2}' <<<"$info")
            return 0
        fi
    done
    return 1
}
no_menu() { ! open_menu; }

# 1. The store, written once by the application; then, while it is closed, 300 entries on the Inbox and the
# todos of Upcoming, on another board.
write_store
long=$(ten_thousand_characters)
[ "${#long}" = 10000 ] || fail "the long todo is not 10,000 characters"
soon=$(date -d '2 days' +%Y%m%d)
{
    echo "BEGIN;"
    long_board_sql "$inbox" 300 5E1F0000000040008000000000
    echo "UPDATE entry SET type_raw_value = 'text' WHERE content = 'Entry 1 on the Inbox';"
    for i in $(seq 1 160); do
        printf "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, due_day, board_pk)
                VALUES (X'5E1F000000004000800000000002%04X', 'todo', 'Overdue todo %d', 800000000, 800000000, %d, 0, 20200101,
                        (SELECT pk FROM board WHERE name = 'Later'));\n" "$i" "$i" "$i"
    done
    echo "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, due_day, board_pk)
          VALUES (X'5E1F0000000040008000000000030001', 'todo', '$long', 800000000, 800000000, 0, 0, $soon,
                  (SELECT pk FROM board WHERE name = 'Later'));"
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 300 entries" "select count(*) from entry where board_pk = $inbox" "300"

# 2. The composer at the end of the Inbox shows whole before anything is typed: a letter changes its line
# and scrolls nothing (a scroll would move every row of the board). The board's list reaches down to the
# window's foot.
start_app
board=(230 40 760 640)
settle
xdotool key Escape
settle
after_change "Ctrl+Shift+N opens the composer" "${board[@]}" -- xdotool key --clearmodifiers ctrl+shift+n
settle
grab composer-empty
after_change "a letter typed into the composer shows" "${board[@]}" -- xdotool type Q
settle
grab composer-typed
changed=$(python3 "$support_dir/screen.py" differ "$home/composer-typed.xwd" "$home/composer-empty.xwd" \
    $((X + board[0])) $((Y + board[1])) "${board[2]}" "${board[3]}")
[ "$changed" -lt 15000 ] || fail "typing into the composer scrolled the board ($changed pixels changed): the composer was out of view"
echo "ok: the composer showed whole before anything was typed ($changed pixels changed)"

# 3. "/" in the empty composer: the block menu lies wholly on the screen with all its items, and not over
# the composer's line (where the letter showed).
keys BackSpace
settle
xdotool type "/"
wait_until "the block menu opens" 5 -- open_menu
open_menu
[ "$MENU_X" -ge 0 ] && [ "$MENU_Y" -ge 0 ] && [ $((MENU_X + MENU_W)) -le "$screen_width" ] &&
    [ $((MENU_Y + MENU_H)) -le "$screen_height" ] ||
    fail "the block menu reaches past the screen: ${MENU_W}x${MENU_H}+${MENU_X}+${MENU_Y}"
# Seven items, none of them behind a scroll arrow.
[ "$MENU_H" -ge 140 ] || fail "the block menu is cut short: ${MENU_H} px tall"
echo "ok: the block menu lies wholly on the screen (${MENU_W}x${MENU_H}+${MENU_X}+${MENU_Y})"
xdotool key Escape
wait_until "the block menu closes" 5 -- no_menu
xdotool key Escape
settle
quit_app

# 4. Upcoming, after Completed: scrolled with the wheel to the end of the list, where the long todo fills it.
start_app
click_at 80 637
click_at 80 602
list=(230 120 760 560)
xdotool mousemove --sync $((X + 600)) $((Y + 400))
previous=""
for _ in $(seq 60); do
    xdotool click --repeat 25 --delay 5 5
    wait_still "the list after scrolling" "${list[@]}"
    grab scrolled
    current=$(region_hash scrolled $((X + list[0])) $((Y + list[1])) "${list[2]}" "${list[3]}")
    [ "$current" = "$previous" ] && break
    previous=$current
done
[ "$current" = "$previous" ] || fail "the list never reached its end"
# Where the long todo fills the list, every band of text is one of its lines: no section title, no other
# row.
bands=$(region_lines scrolled $((X + 250)) $((Y + 200)) 600 300)
[ "$bands" -ge 12 ] || fail "the long todo does not fill the list ($bands lines of text)"
echo "ok: the long todo fills the list"

# 5. A right-click on it opens its menu; Escape closes the menu. A click at the same
# place and Ctrl+Return act on the todo under the pointer: the long one.
xdotool click 3
wait_until "the row menu opens" 5 -- open_menu
xdotool key Escape
wait_until "the row menu closes" 5 -- no_menu
xdotool click 1
wait_still "the list after the click" "${list[@]}"
xdotool key --clearmodifiers ctrl+Return
expect "the long todo in view is completed" \
    "select is_completed from entry where id = X'5E1F0000000040008000000000030001'" "1"
expect "no overdue todo is completed" "select count(*) from entry where content like 'Overdue todo %' and is_completed = 1" "0"

quit_app

# 6. The first entry selected, a composer opened below or above it and left with Escape: the board shows
# what it showed before, its first entry selected at the top, not the end of the list.
start_app
settle
# A click beside the first entry's text selects it and gives the board the keys.
after_change "the first entry is selected" "${board[@]}" -- xdotool mousemove --sync $((X + 800)) $((Y + 165)) click 1
settle
grab first_selected
composer_left() { # way
    settle
    keys Escape
    settle
    grab composer_left
    local changed
    changed=$(python3 "$support_dir/screen.py" differ "$home/first_selected.xwd" "$home/composer_left.xwd" \
        $((X + board[0])) $((Y + board[1])) "${board[2]}" "${board[3]}")
    [ "$changed" -lt 2000 ] ||
        fail "the board scrolled when the composer from $1 closed ($changed pixels changed): the selected entry left the screen"
    expect "the composer from $1 left no entry" "select count(*) from entry where board_pk = $inbox" "300"
    echo "ok: the composer from $1 closed where it opened ($changed pixels changed)"
}
keys ctrl+shift+t
composer_left "Ctrl+Shift+T"
# The row's "+" stands at the row's leading edge, beside its drag handle, shown while the row is selected.
click_at 322 165
wait_until "the insert menu opens" 5 -- open_menu
xdotool key Down Return
composer_left "the row's + and Text"
keys Return
settle
keys ctrl+Home Return
composer_left "Return at the start of the entry"
quit_app
echo "1 passed, 0 failed"
