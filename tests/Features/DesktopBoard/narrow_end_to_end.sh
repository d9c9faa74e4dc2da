#!/usr/bin/env bash
# End to end on the Desktop Board at its narrowest, on the real application under Xvfb and openbox with a
# private home and its own session bus: at Font Size 18 a todo whose text is one word of twelve letters keeps
# it whole on one line, and the row's schedule button shows once the pointer rests on the row. Done in the
# light and the dark appearance. Needs Xvfb, openbox, xdotool, xwd and sqlite3: without them it fails, never
# skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
visible_windows() { search_windows --onlyvisible --classname . 2>/dev/null | wc -l; }
more_windows_than() { [ "$(visible_windows)" -gt "$1" ]; }
find_board() { search_windows --onlyvisible --name '^Desktop Board' 2>/dev/null | head -n1; }

# The Desktop Board's own pixels (a grab of the root misses this window's contents), written like `grab`.
grab_board() { # name
    xwd -id "$desk" -silent >"$home/$1.xwd"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}

# From the window's left and top: the first row's text column, right of the check box and the todo's
# circle, as tall as the row's first line and the start of a second.
TEXT=(80 78 190 44)
# The first row's trailing end, where its schedule button shows.
TRAILING=(150 78 130 44)

word=appointments
for appearance in light dark; do
    printf '{"showsMenuBarExtra":false,"appearance":"%s","fontSize":18}\n' "$appearance" \
        >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    if [ "$appearance" = light ]; then
        after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
        xdotool type --delay 20 "$word"
        xdotool key Return
        expect "the todo is stored" "select count(*) from entry where content = '$word' and type_raw_value = 'todo'" "1"
        xdotool key Escape
        wait_still "the board" 230 40 760 400
    fi

    # Window > Show Desktop Board, narrowed to 280 points, the pointer away from it.
    windows_before=$(visible_windows)
    xdotool key --clearmodifiers alt+w
    wait_until "the Window menu opens" 10 -- more_windows_than "$windows_before"
    xdotool key Down Return
    wait_until "the Desktop Board opens" 10 -- find_board
    desk=$(find_board)
    xdotool windowsize --sync "$desk" 280 400
    xdotool mousemove --sync 1270 790
    wait_window_still "the Desktop Board at 280 points" "$desk"
    window_geometry "$desk"
    [ "$WIDTH" = 280 ] || fail "$appearance: the Desktop Board is $WIDTH points wide, not 280"
    grab_board "desktop-board-280-$appearance"
    lines=$(region_lines "desktop-board-280-$appearance" "${TEXT[@]}")
    [ "$lines" = 1 ] || fail "$appearance: the word '$word' shows on $lines lines at 280 points"
    echo "ok: $appearance: the word '$word' shows whole on one line at 280 points"

    # The pointer on the row: its schedule button (orange) shows at the row's trailing end.
    xdotool mousemove --sync $((X + 120)) $((Y + 95))
    schedule_shown() {
        grab_board "desktop-board-280-hover-$appearance"
        [ "$(region_count "desktop-board-280-hover-$appearance" "${TRAILING[@]}" ff9500 60)" -ge 10 ]
    }
    wait_until "$appearance: the row's schedule button shows under the pointer" 10 -- schedule_shown
    echo "ok: $appearance: the row's schedule button shows under the pointer"
    quit_app
done
echo "2 passed, 0 failed"
