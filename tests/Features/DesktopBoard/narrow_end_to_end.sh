#!/usr/bin/env bash
# End to end on the Desktop Board at its narrowest, on the real application under Xvfb and openbox with a
# private home and its own session bus: at Font Size 18 and 24 a todo whose text is one word of twelve
# letters keeps it whole on one line while the row is plain, under the pointer and selected (the row's
# controls give way, and at 24 the check box stands before the circle on a line above the word); at Font
# Size 13 and 24 a text entry's attachment shows its file's whole name and size and the caption below it
# shows whole. Done in the light and the dark appearance, one start of the application for each appearance
# and size: at 24 the board selector goes from the todo's board to the files. Needs Xvfb, openbox, xdotool,
# xwd and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1
advance=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/files_board.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }

# The Desktop Board's own pixels (a grab of the root misses this window's contents), written like `grab`.
grab_board() { # name
    dump_window "$home/$1.xwd" -id "$desk"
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

# From the window's left and top, at 24 points: the line above the word, where the row's check box stands
# before the todo's circle. Its first mark is the check box's square, the circle close after it.
ABOVE=(12 84 88 20)

check_box_above() { # grab name, description
    local width height gap
    read -r width height gap < <(python3 "$support_dir/screen.py" lead "$home/$1.xwd" "${ABOVE[@]}")
    [ "$width" -ge 10 ] && [ "$width" -le 16 ] && [ "$height" -ge 10 ] && [ "$height" -le 16 ] && [ "$gap" -le 30 ] ||
        fail "$2: no check box before the circle above the word (a first mark of $width x $height, $gap blank columns after it)"
    echo "ok: $2: the check box stands before the circle above the word"
}

word_is_whole() { # grab name, description
    local lines
    lines=$(region_lines "$1" "${ROW[@]}" "$ROW_CONTRAST")
    [ "$lines" = 1 ] || fail "$2: the word '$word' shows on $lines lines at 280 points"
    echo "ok: $2: the word '$word' shows whole on one line at 280 points"
}

word=appointments
created=""
# Font Size 18 and 24: the todo's word stays whole, plain, under the pointer and selected.
todo_checks() { # appearance, size
    local appearance=$1 size=$2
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
    [ "$size" != 24 ] || check_box_above "desktop-board-280-$size-$appearance" "$appearance, $size pt, plain"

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
    [ "$size" != 24 ] || check_box_above "desktop-board-280-selected-$size-$appearance" "$appearance, $size pt, selected"
}

# A board of its own holds two text entries, one with a file and one with three. At Font Size 13 and 24, in
# the light and the dark appearance, the Desktop Board at 280 points shows it: the first chip's file name
# and size are drawn whole (as wide as the texts take in the application's font), and the caption below the
# chips shows inside the window, wrapped onto two lines at 13 and on one at 24, where the strip starts under
# the entry's text at the window's left, the row's check box on a line above the text at 24 and the other
# controls having given way.
mapfile -t widths < <("$advance" small.txt "6 bytes")
# One line of text drawn in a region of a grab, at least as wide as the text takes, or the run fails.
drawn_whole() { # grab name, "X Y W H", text, its width, description
    local left right drawn
    python3 "$support_dir/screen.py" extents "$home/$1.xwd" $2 >"$home/$1.extents"
    mapfile -t drawn <"$home/$1.extents"
    [ "${#drawn[@]}" = 1 ] || fail "$5 shows on ${#drawn[@]} lines, not one"
    read -r left right <<<"${drawn[0]}"
    [ $((right - left + 1)) -ge $(($4 - 3)) ] || fail "$5 is drawn $((right - left + 1)) pixels wide, '$3' takes $4"
}

# From the window's left and top, at each Font Size: the first chip's name and size, between its document
# symbol and its arrow (at 13 the size below the name, at 24 beside it), and the caption below the chips with
# the lines it takes (the entry's text above them is larger at 24).
declare -A NAME_TEXT=([13]="128 114 86 16" [24]="44 157 106 30")
declare -A SIZE_TEXT=([13]="128 130 86 18" [24]="150 157 70 30")
declare -A CAPTION=([13]="98 151 180 32" [24]="10 191 264 18")
declare -A CAPTION_LINES=([13]=2 [24]=1)
files_checks() { # appearance, size
    local appearance=$1 size=$2 shot
    if [ -z "${desk:-}" ]; then
        open_desktop_board
    else
        # The Desktop Board of the todo's checks is still open.
        show_files_board
    fi
    xdotool windowsize --sync "$desk" 280 700
    xdotool mousemove --sync "${AWAY[@]}"
    wait_window_still "the Desktop Board with files at 280 points" "$desk"
    window_geometry "$desk"
    [ "$WIDTH" = 280 ] || fail "$appearance: the Desktop Board is $WIDTH points wide, not 280"
    shot="desktop-board-280-files-$size-$appearance"
    grab_board "$shot"
    drawn_whole "$shot" "${NAME_TEXT[$size]}" small.txt "${widths[0]}" "$appearance, $size pt: the name"
    drawn_whole "$shot" "${SIZE_TEXT[$size]}" "6 bytes" "${widths[1]}" "$appearance, $size pt: the size"
    echo "ok: $appearance, $size pt: the chip shows 'small.txt' and '6 bytes' whole"
    lines=$(region_lines "$shot" ${CAPTION[$size]})
    [ "$lines" = "${CAPTION_LINES[$size]}" ] ||
        fail "$appearance, $size pt: the caption shows on $lines lines, not ${CAPTION_LINES[$size]}"
    echo "ok: $appearance, $size pt: the caption shows on ${CAPTION_LINES[$size]} lines"
}

# One start for each appearance and Font Size: at 24 both checks look at the same application, the todo's
# board first, then Files. The files board is written into the store once the first start has made it.
files_added=""
for appearance in light dark; do
    for size in 18 24 13; do
        if [ "$size" = 13 ]; then
            printf '{"showsMenuBarExtra":false,"appearance":"%s","fontSize":%s,"desktopBoardSelectedBoardID":"%s"}\n' \
                "$appearance" "$size" "$files_board" >"$XDG_CONFIG_HOME/varnik/preferences.json"
        else
            printf '{"showsMenuBarExtra":false,"appearance":"%s","fontSize":%s}\n' "$appearance" "$size" \
                >"$XDG_CONFIG_HOME/varnik/preferences.json"
        fi
        start_app
        desk=""
        [ "$size" = 13 ] || todo_checks "$appearance" "$size"
        [ "$size" = 18 ] || files_checks "$appearance" "$size"
        quit_app
        if [ -z "$files_added" ]; then
            add_files_board
            files_added=yes
        fi
    done
done
echo "20 passed, 0 failed"
