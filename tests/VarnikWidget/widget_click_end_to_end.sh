#!/usr/bin/env bash
# End to end: ten widgets added one after another from a widget's "Add Widget" menu, more than the screen
# holds side by side, so the later ones stand over the earlier ones below their headers. A person then clicks
# a widget that others cover (the window manager raises it as it takes the click), and right-clicks another
# and closes its menu with Escape: every widget still has its whole header in sight (the stacking order and
# the places from the X server, as in widget_headers_end_to_end.sh), and the click opened the widget's link.
# Needs Xvfb, openbox, xdotool, x11-utils, python3 and sqlite3: without them it fails, never skips.
set -euo pipefail
host=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/widget_steps.sh"

# The desktop's link handler, as the host finds it: it writes down each link it is given.
opened=$home/opened-links
mkdir -p "$home/bin"
printf '#!/bin/sh\necho varnik.desktop\n' >"$home/bin/xdg-mime"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$opened" >"$home/bin/xdg-open"
chmod +x "$home/bin/xdg-mime" "$home/bin/xdg-open"
export PATH=$home/bin:$PATH
link_opened() { [ -s "$opened" ]; }

# The lowest widget that `nth` widgets above it overlap, from `stacked_widgets`: sets `target` and its place.
covered_widget() { # nth (1 for the lowest such widget)
    local id x y w h line found=0
    stacked_widgets >"$home/stacked"
    while read -r id x y w h; do
        if python3 - "$home/stacked" "$id" <<'PY'; then
import sys

rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
ids = [row[0] for row in rows]
index = ids.index(sys.argv[2])
x, y, w, h = map(int, rows[index][1:])
above = [tuple(map(int, row[1:])) for row in rows[index + 1:]]
sys.exit(0 if any(ax < x + w and x < ax + aw and ay < y + h and y < ay + ah for ax, ay, aw, ah in above) else 1)
PY
            found=$((found + 1))
            if [ "$found" -eq "$1" ]; then
                target=$id
                TX=$x TY=$y TW=$w TH=$h
                return 0
            fi
        fi
    done <"$home/stacked"
    fail "no widget with others over it (number $1): $(cat "$home/stacked")"
}
# Waits until the stacking order has stopped changing: two looks 0.3 s apart agree.
stacking_settled() {
    local before after
    window_property before root _NET_CLIENT_LIST_STACKING
    sleep 0.3
    window_property after root _NET_CLIENT_LIST_STACKING
    [ "$before" = "$after" ]
}

start_host
for size in 4 3 4 3 2 4 3 4 4; do add_widget "$size"; done
check_headers "ten widgets added from their menus"

# A click on the header of a widget others cover: it is in sight, so the click reaches that widget.
covered_widget 1
xdotool mousemove --sync $((TX + 40)) $((TY + 20)) click 1
wait_until "the click opens the widget's link" 10 -- link_opened
wait_until "the stacking order settles after the click" 10 -- stacking_settled
check_headers "after a click on the lowest covered widget ($TW x $TH at $TX,$TY)"

# A right-click on the header of the next such widget, and Escape for its menu.
covered_widget 2
xdotool mousemove --sync $((TX + 40)) $((TY + 20)) click 3
wait_until "the widget's menu opens" 10 -- menu_shown
xdotool key Escape
wait_until "the menu closes" 10 -- menu_closed
wait_until "the stacking order settles after the menu" 10 -- stacking_settled
check_headers "after a right-click and Escape on another covered widget ($TW x $TH at $TX,$TY)"
# For a person to look at (VARNIK_E2E_SHOTS).
grab widget_click
echo "1 passed, 0 failed"
