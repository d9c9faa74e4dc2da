#!/usr/bin/env bash
# Editors at the chosen text size, in the running application, checked on the screen: starts the real
# application under Xvfb with openbox, a private home and Font Size 24 in its preferences, then, as a person
# would, writes a line of capitals in the composer, leaves it (the stored row shows it), clicks into the
# stored text and double-clicks a stored todo. The capitals' height on the screen must be the same in the
# composer, the shown row and the row's editor, and in the shown todo and its editor. A search for them shows
# the capitals at that height as well. The todo, completed, shows in Completed with its check mark and its
# completion time standing on its text's first baseline. Needs Xvfb, openbox, xdotool and sqlite3: without
# them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
printf '{"showsMenuBarExtra":false,"fontSize":24}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

source "$(dirname "$0")/../../Support/board_steps.sh"
# The first word of the board's first row, a text entry, and of its second, a todo (X Y W H from the window's
# left edge and top): a caret placed after a row's last word stays out of them.
text_word=(340 140 70 56)
todo_word=(392 200 70 50)
# The first search result's text, right of its symbol and below the search field.
result_word=(290 160 200 60)
# The height of the capitals of a word in a fresh grab NAME.
capitals() { # NAME, [word: text_word or todo_word]
    local -n word=${2:-text_word}
    grab "$1"
    region_band "$1" $((X + word[0])) $((Y + word[1])) "${word[2]}" "${word[3]}"
}
# Whether two heights are the same, one pixel row either way: the editor and the shown text may place a
# glyph's edge on either side of a pixel.
same_height() { # rows, rows
    [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]
}
# Whether the capitals of a word in a fresh grab NAME are $2 pixel rows high.
capitals_are() { # NAME, rows, [word]
    same_height "$(capitals "$1" "${3:-text_word}")" "$2"
}
# Waits until the capitals of a word are as high as in its shown row; fails with what the screen showed instead.
expect_height() { # description, NAME, rows, word
    if ! wait_until_quietly capitals_are "$2" "$3" "$4"; then
        echo "FAIL: $1: the capitals are $(capitals "$2" "$4") pixels high, the shown row's $3"
        exit 1
    fi
    echo "ok: $1"
}
# Sets check_top and check_bottom to the first and last pixel row (on the screen) of the green check mark in
# Completed in grab NAME, and text_bottom and time_bottom to the last row of the row's ink beside it: its first
# line of text and its completion time.
completed_row_bottoms() { # NAME
    local top bottom
    # Below the pane's title, whose symbol is green too, and its filters.
    read -r top bottom < <(python3 "$support_dir/screen.py" span "$home/$1.xwd" $((X + 250)) $((Y + 190)) 50 450 \
        34c759 40 3)
    [ "$top" -ge 0 ] || { echo "FAIL: Completed shows no check mark"; exit 1; }
    check_top=$((Y + 190 + top)) check_bottom=$((Y + 190 + bottom))
    # The struck text and the time are drawn in the secondary grey.
    beside_check "$1" $((X + 300)) 500 1.5
    text_bottom=$found_bottom
    beside_check "$1" $((X + 880)) 100 1.5
    time_bottom=$found_bottom
}
# Sets found_bottom to the last pixel row of the first line of ink between the columns LEFT and LEFT+WIDTH
# that shares a row with the check mark, or to "none".
beside_check() { # NAME, LEFT, WIDTH, MIN_CONTRAST
    local top rows
    found_bottom=none
    while read -r top rows; do
        if [ "$top" -le "$check_bottom" ] && [ $((top + rows - 1)) -ge "$check_top" ]; then
            found_bottom=$((top + rows - 1))
            return 0
        fi
    done < <(region_bands "$1" "$2" $((check_top - 40)) "$3" 120 "$4")
}
wait_until_quietly() {
    for _ in $(seq "$(tries 5)"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

start_app

# 1. A line of capitals in the composer, then left with Escape: stored, and shown as the board's first row.
keys ctrl+n
settle
xdotool type --delay 20 "HHHH HHHH HHHH"
settle
composing=$(capitals composing)
xdotool key Escape
expect "the line is stored" "select count(*) from entry where content = 'HHHH HHHH HHHH'" "1"
settle
shown=$(capitals shown)
# At 24 points the capitals are far taller than at the standard 13.
[ "$shown" -ge 15 ] || { echo "FAIL: the shown row's capitals are $shown pixels high, not at 24 points"; exit 1; }
echo "ok: the shown row's capitals are $shown pixels high"
same_height "$composing" "$shown" ||
    { echo "FAIL: the composer's capitals are $composing pixels high, the shown row's $shown"; exit 1; }
echo "ok: the composer writes at the shown size"

# 2. A click after the row's last word: the editor shows the text at the same size, and takes what is typed.
xdotool mousemove --sync $((X + 700)) $((Y + 172)) click 1
settle
expect_height "the text entry's editor shows the shown size" editing-text "$shown" text_word
xdotool type --delay 20 "X"
xdotool key Escape
expect "the row was being edited" "select count(*) from entry where content = 'HHHH HHHH HHHHX'" "1"
settle

# 3. A todo, stored, then double-clicked: its editor shows the text at the same size as its row.
keys ctrl+shift+t
settle
xdotool type --delay 20 "HHHH HHHH"
xdotool key Escape
expect "the todo is stored" "select count(*) from entry where content = 'HHHH HHHH'" "1"
settle
todo_shown=$(capitals todo-shown todo_word)
[ "$todo_shown" -ge 15 ] || { echo "FAIL: the todo's capitals are $todo_shown pixels high, not at 24 points"; exit 1; }
echo "ok: the todo row's capitals are $todo_shown pixels high"
xdotool mousemove --sync $((X + 560)) $((Y + 224)) click --repeat 2 1
settle
expect_height "the todo's editor shows the row's size" editing-todo "$todo_shown" todo_word
xdotool type --delay 20 "X"
# Return stores the todo and opens a new one after it, which Escape leaves empty.
xdotool key Return
expect "the todo was being edited" "select count(*) from entry where type_raw_value = 'todo' and instr(content, 'X') > 0" "1"
xdotool key Escape
settle

# 4. A search for the capitals: the results show them as high as the board's rows, at the Font Size in points.
after_change "Ctrl+F opens search" "${board[@]}" -- xdotool key --clearmodifiers ctrl+f
settle
xdotool type --delay 20 "HHHH"
settle
expect_height "a search result shows the text at the board's size" searched "$shown" result_word
xdotool key Escape
settle

# 5. The todo completed with a click on its circle, then Completed from the sidebar's foot: the row's check
# mark, the first line of its text and its completion time end on one pixel row, their shared baseline, give
# or take the edge of a glyph or of the mark's circle.
click_at 351 223
expect "the todo is completed" "select is_completed from entry where type_raw_value = 'todo'" "1"
click_at 80 637
grab completed
completed_row_bottoms completed
for part in text time; do
    bottom=${part}_bottom
    [ "${!bottom}" != none ] && [ $((${!bottom} - check_bottom)) -le 2 ] && [ $((check_bottom - ${!bottom})) -le 2 ] ||
        { echo "FAIL: the completed row's check mark ends at pixel row $check_bottom, its $part at ${!bottom}:" \
            "not on the first line's baseline"; exit 1; }
done
echo "ok: the completed row's check mark, text and time stand on the text's first baseline (row $check_bottom)"
quit_app
echo "1 passed, 0 failed"
