#!/usr/bin/env bash
# End to end: the widget's menu, driven from the keyboard as a person drives it. The host starts on the demo
# store with no widget remembered and puts a first one (showing the Inbox) in the top-right corner; "Add
# Widget" > "Extra Large" places the new widget wholly on the screen beside the first, never over it; "Edit
# Widget…" and OK without another choice leave the first widget on the Inbox, although another board comes
# first in the dialog's list. Needs Xvfb, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
host=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/widget_steps.sh"

# The widget's menu, opened with the right button over its header.
open_menu() {
    window_geometry "$1"
    xdotool mousemove --sync $((X + 40)) $((Y + 20)) click 3
    wait_until "the widget's menu opens" 10 -- menu_shown
}

# The demo store, with a board other than the Inbox first in board order.
start_host "UPDATE board SET sort_order = -1 WHERE name = 'Home'"
first=$last
echo "ok: the first widget is on the desktop"

# Add Widget > Extra Large (the fourth size).
open_menu "$first"
xdotool key Down Right Down Down Down Return
wait_until "the menu closes" 10 -- menu_closed
wait_until "the extra-large widget appears" 10 -- has_widgets 2
screen_width=$(xwininfo -root | awk '/^ *Width:/ {print $2}')
screen_height=$(xwininfo -root | awk '/^ *Height:/ {print $2}')
frames=()
for id in $(widgets); do
    window_geometry "$id"
    wait_still_at "a widget after it appeared" "$X" "$Y" "$WIDTH" "$HEIGHT"
    window_geometry "$id"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
        [ $((Y + HEIGHT)) -le "$screen_height" ] ||
        fail "a widget of ${WIDTH}x$HEIGHT at $X,$Y leaves the ${screen_width}x$screen_height screen"
    frames+=("$X $Y $WIDTH $HEIGHT")
done
read -r ax ay aw ah <<<"${frames[0]}"
read -r bx by bw bh <<<"${frames[1]}"
if [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] && [ "$ay" -lt $((by + bh)) ] &&
    [ "$by" -lt $((ay + ah)) ]; then
    fail "the widgets cover each other: ${frames[*]}"
fi
echo "ok: the new widget lies wholly on the screen, beside the first"

# Edit Widget… (after the submenu and its separator-free neighbours), then OK as it opened.
open_menu "$first"
xdotool key Down Down Return
wait_until "the Edit Widget dialog opens" 10 -- search_windows --onlyvisible --name '^Edit Widget'
dialog=$(search_windows --onlyvisible --name '^Edit Widget' | head -n1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
xdotool key Return
dialog_closed() { ! search_windows --onlyvisible --name '^Edit Widget'; }
wait_until "the dialog closes" 10 -- dialog_closed
grep -q '"boardID"' "$settings" && fail "OK without another choice stored a board for the widget"
echo "ok: OK without another choice keeps the widget on the Inbox"
echo "1 passed, 0 failed"
