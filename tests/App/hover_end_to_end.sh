#!/usr/bin/env bash
# End to end: a sidebar item loses its grey hover fill once the pointer has left it under a modal dialog or
# a menu. "New Board" is hovered and clicked; its dialog is closed with Escape while the pointer rests on the
# board; the item must look as it did before the pointer came. The same after the board's context menu,
# opened on the Inbox and closed with Escape away from it. Needs Xvfb, xdotool and sqlite3: without them it
# fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
# The fill of an item: a patch right of its text, inside its outline (a focus ring is no hover look).
look() { region_hash "$1" $((X + 150)) $((Y + $2 - 6)) 50 12; } # grab, item's middle y
move_to() { xdotool mousemove --sync $((X + $1)) $((Y + $2)); }

start_app
# Upcoming shown, so no board row is selected.
click_at 80 602
move_to 600 500
wait_still "the window at rest" 0 0 "$WIDTH" "$HEIGHT"
grab plain
new_board_plain=$(look plain 290)
inbox_plain=$(look plain 216)

# 1. "New Board", hovered, then its dialog, closed with Escape while the pointer rests on the board.
after_change "the pointer hovers New Board" 14 276 190 28 -- move_to 80 290
xdotool click 1
wait_until "the New Board dialog" 10 -- search_windows --onlyvisible --name '^New Board$'
move_to 600 450
xdotool key Escape
wait_until "the dialog closes" 10 -- bash -c "! search_windows --onlyvisible --name '^New Board\$' | grep -q ."
move_to 620 460
wait_still "the window after the dialog" 0 0 "$WIDTH" "$HEIGHT"
grab after_dialog
[ "$(look after_dialog 290)" = "$new_board_plain" ] || fail "New Board keeps its hover fill after the dialog closed"
echo "ok: New Board lost its hover fill with the dialog"

# 2. The Inbox's context menu (the Inbox is not the pane shown), opened on it, closed with Escape with the pointer away.
before=$(search_windows --onlyvisible --pid "$app" | sort)
move_to 80 216
xdotool click 3
wait_until "the board's menu" 10 -- bash -c "[ \"\$(search_windows --onlyvisible --pid $app | sort)\" != \"$before\" ]"
move_to 600 450
xdotool key Escape
move_to 620 460
wait_still "the window after the menu" 0 0 "$WIDTH" "$HEIGHT"
grab after_menu
[ "$(look after_menu 216)" = "$inbox_plain" ] || fail "the Inbox keeps its hover fill after its menu closed"
echo "ok: the Inbox lost its hover fill with its menu"

quit_app
echo "1 passed, 0 failed"
