#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, in the light and in the dark appearance. A new
# entry gets a table from the "/" menu; "Qty" is typed into its first header cell and, after Tab, "Note" into
# the second. While the table is still in the composer, the "Note" cell is drawn as the "Qty" cell is, and as
# both are once saved: the header row's fill all around the word, no darker box behind its letters. Needs
# Xvfb, openbox, xdotool, xwd and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/board_steps.sh"

# The share (in percent) of a cell's inside (screen X Y W H) drawn in the colour `fill`: the rest is the word.
fill_share() { # grab, X, Y, W, H, fill
    local total=$(($4 * $5)) same
    same=$(region_count "$1" "$2" "$3" "$4" "$5" "$6" 6)
    echo $((same * 100 / total))
}

check_appearance() { # light | dark
    local look=$1
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$look" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    compose_table
    xdotool type --delay 20 "Qty"
    xdotool key Tab
    xdotool type --delay 20 "Note"
    settle
    grab "table_$look"
    # The header cells of the composer's table, 120 by 37 from 363, 201 (the window at the screen's corner):
    # their insides, clear of the cells' edges and the focus ring.
    local fill qty note
    fill=$(region_colours "table_$look" $((X + 369)) $((Y + 205)) 108 28 | sed -n 1p | cut -d' ' -f1)
    qty=$(fill_share "table_$look" $((X + 369)) $((Y + 205)) 108 28 "$fill")
    note=$(fill_share "table_$look" $((X + 489)) $((Y + 205)) 108 28 "$fill")
    if [ $((qty - note)) -le 8 ]; then
        echo "ok: $look: the header cell typed after Tab shows the header's fill around its word ($note% against $qty%)"
    else
        echo "FAIL: $look: the header cell typed after Tab shows a box behind its word: $note% of it in the header's fill, against $qty% of the first cell"
        cat "$log"
        exit 1
    fi
    quit_app
}

check_appearance light
check_appearance dark
