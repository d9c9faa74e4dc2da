#!/usr/bin/env bash
# End to end on the Desktop Board at its narrowest, on the real application under Xvfb and openbox with a
# private home and its own session bus: at Font Size 18 and 24 a todo whose text is one word of twelve
# letters keeps it whole on one line while the row is plain, under the pointer and selected (the row's
# controls give way). Done in the light and the dark appearance. Needs Xvfb, openbox, xdotool, xwd and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }

# The Desktop Board's own pixels (a grab of the root misses this window's contents), written like `grab`.
grab_board() { # name
    xwd -id "$desk" -silent >"$home/$1.xwd"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}

# From the window's left and top: the list below its "Select All" line, across the window, where the todo's
# text lies at any size; lines of the primary text colour alone (contrast 7 or more) are counted, so the
# grey prompt below the row, the circle and the row's controls do not count.
ROW=(0 75 280 110)
ROW_CONTRAST=7
# A point on the row at both sizes, and one away from the window.
ON_ROW=(150 100)
AWAY=(1270 790)

word_is_whole() { # grab name, description
    local lines
    lines=$(region_lines "$1" "${ROW[@]}" "$ROW_CONTRAST")
    [ "$lines" = 1 ] || fail "$2: the word '$word' shows on $lines lines at 280 points"
    echo "ok: $2: the word '$word' shows whole on one line at 280 points"
}

word=appointments
created=""
for appearance in light dark; do
    for size in 18 24; do
        printf '{"showsMenuBarExtra":false,"appearance":"%s","fontSize":%s}\n' "$appearance" "$size" \
            >"$XDG_CONFIG_HOME/varnik/preferences.json"
        start_app
        if [ -z "$created" ]; then
            after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
            xdotool type --delay 20 "$word"
            xdotool key Return
            expect "the todo is stored" "select count(*) from entry where content = '$word' and type_raw_value = 'todo'" "1"
            xdotool key Escape
            wait_still "the board" 230 40 760 400
            created=yes
        fi

        # Window > Show Desktop Board, narrowed to 280 points, the pointer away from it.
        open_desktop_board
        xdotool windowsize --sync "$desk" 280 400
        xdotool mousemove --sync "${AWAY[@]}"
        wait_window_still "the Desktop Board at 280 points" "$desk"
        window_geometry "$desk"
        [ "$WIDTH" = 280 ] || fail "$appearance: the Desktop Board is $WIDTH points wide, not 280"
        grab_board "desktop-board-280-$size-$appearance"
        word_is_whole "desktop-board-280-$size-$appearance" "$appearance, $size pt, plain"

        # The pointer on the row.
        xdotool mousemove --sync $((X + ON_ROW[0])) $((Y + ON_ROW[1]))
        wait_window_still "the row under the pointer" "$desk"
        grab_board "desktop-board-280-hover-$size-$appearance"
        word_is_whole "desktop-board-280-hover-$size-$appearance" "$appearance, $size pt, under the pointer"

        # A click selects the row; the pointer goes away again. The row's selection fill sets it apart from
        # the plain one.
        xdotool click 1
        xdotool mousemove --sync "${AWAY[@]}"
        wait_window_still "the selected row" "$desk"
        grab_board "desktop-board-280-selected-$size-$appearance"
        [ "$(python3 "$support_dir/screen.py" differ "$home/desktop-board-280-$size-$appearance.xwd" \
            "$home/desktop-board-280-selected-$size-$appearance.xwd" "${ROW[@]}")" -gt 2000 ] ||
            fail "$appearance, $size pt: the click did not select the row"
        word_is_whole "desktop-board-280-selected-$size-$appearance" "$appearance, $size pt, selected"
        quit_app
    done
done
echo "12 passed, 0 failed"
