#!/usr/bin/env bash
# End to end on a 1280 x 680 screen, with the places a 1600 x 1000 screen left behind: the widget host's
# widgets (one 279 px past the right edge, one showing 17 px of itself with its header above the screen, one
# wholly off it) and the application's main window and Desktop Board come back whole on the screen, each
# moved in by the least distance. The widgets' saved places stay as they were, for when the larger screen
# comes back, and the widget that was wholly off the screen can be right-clicked and removed. Needs Xvfb,
# openbox, xdotool, x11-utils and sqlite3: without them it fails, never skips.
set -euo pipefail
host=$1
seed=$2
varnik=$3

session_screen=1280x680
source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/widget_steps.sh"
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')

# What the 1600 x 1000 screen left: a medium widget 279 px past the right edge, a large one whose 17 lowest
# pixels show at the top, a small one below and right of the screen.
mkdir -p "$XDG_CONFIG_HOME/varnik"
cat >"$settings" <<'JSON'
{"version":1,"widgets":[
{"id":"0B1C0000-0000-4000-8000-000000000001","family":"systemMedium","x":1195,"y":40},
{"id":"0B1C0000-0000-4000-8000-000000000002","family":"systemLarge","x":500,"y":-365},
{"id":"0B1C0000-0000-4000-8000-000000000003","family":"systemSmall","x":1400,"y":900}]}
JSON
saved=$(cat "$settings")
# Where each comes back: "x y width height", moved in by the least distance.
expected=("916 40 364 170" "500 0 364 382" "1110 510 170 170")

"$seed" >/dev/null 2>>"$home/seed.log"
QT_LOGGING_RULES="varnik.*.info=true" "$host" >>"$host_log" 2>&1 &
track $!
wait_until "the three widgets appear" 30 -- has_widgets 3
widget_at() { # "x y width height"
    local id
    for id in $(widgets); do
        window_geometry "$id"
        [ "$X $Y $WIDTH $HEIGHT" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}
for place in "${expected[@]}"; do
    wait_until "a widget comes back whole on the screen at $place" 10 -- widget_at "$place"
    echo "ok: a widget saved past the screen stands whole on it at $place"
done
for id in $(widgets); do wait_until "widget $id stays where it was placed" 10 -- settled "$id"; done
[ "$(cat "$settings")" = "$saved" ] || fail "the places saved on the larger screen were overwritten"
echo "ok: the places saved on the larger screen are kept"

# The widget that was wholly off the screen is right-clicked and removed from its menu.
small=$(widget_at "${expected[2]}")
window_geometry "$small"
xdotool mousemove --sync $((X + 40)) $((Y + 20)) click 3
wait_until "the widget's menu opens" 10 -- menu_shown
xdotool key Down Down Down Return
wait_until "the menu closes" 10 -- menu_closed
wait_until "Remove Widget removes the widget" 10 -- has_widgets 2
no_small_saved() { ! grep -q 000000000003 "$settings"; }
wait_until "the removed widget leaves the saved widgets" 10 -- no_small_saved
echo "ok: the widget that was wholly off the screen is removed from its own menu"

# The application's windows, kept on the larger screen: the main window past its bottom right, the Desktop
# Board below the screen.
cat >"$XDG_CONFIG_HOME/varnik/window-frames.json" <<'JSON'
{"Varnik.DesktopBoard":[1000,600,420,520],"Varnik.MainWindow":[560,260,1000,700]}
JSON
start_app --as-placed
wait_window_still "the main window" "$window"
frame_is_on_screen "$window" ||
    fail "the main window reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $FRAME"
echo "ok: the main window comes back whole on the screen: $FRAME"
open_desktop_board
wait_window_still "the Desktop Board" "$desk"
frame_is_on_screen "$desk" ||
    fail "the Desktop Board reaches past the ${screen_width}x${screen_height} screen: frame (left top right bottom) $FRAME"
echo "ok: the Desktop Board comes back whole on the screen: $FRAME"
echo "1 passed, 0 failed"
