#!/usr/bin/env bash
# Where the caret lands and which lines a list takes, in the running application, checked in the store: starts
# the real application under Xvfb with openbox and a private home, then, as a person would, clicks to the
# right of the last word of a stored one-line entry and types there (the letter must be stored after that
# word, not before the first), drags over a word and types over it (the word must be replaced), and builds a
# list from the last two of three lines broken with Shift+Return with the formatting panel's "Lists…" and its
# list panel (only those two lines get a bullet, then a number). Needs Xvfb, openbox, xdotool and sqlite3:
# without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

source "$(dirname "$0")/../../Support/board_steps.sh"
column_left=335


# The left and right screen columns of the word numbered $6 (from 0) in a fresh grab NAME of the region X Y W H
# (relative to the main window): words are runs of text columns apart by more than a few blank ones.
word_columns() { # NAME, X, Y, W, H, word
    grab "$1"
    python3 - "$support_dir" "$home/$1.xwd" $((X + $2)) $((Y + $3)) "$4" "$5" "$6" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import screen
path = sys.argv[2]
x, y, w, h, index = (int(v) for v in sys.argv[3:8])
pixel = screen.read_xwd(path)[2]
background = screen.region(path, x, y, w, h).most_common(1)[0][0]
words, start, last = [], None, None
for px in range(x, x + w):
    if any(screen.contrast(pixel(px, py), background) >= 2 for py in range(y, y + h)):
        if start is not None and px - last > 4:
            words.append((start, last))
            start = None
        start = px if start is None else start
        last = px
if start is not None:
    words.append((start, last))
print(*words[index])
PY
}

start_app

# 1. A one-line entry, stored; then a click to the right of its last word and a letter typed there.
keys ctrl+n
settle
xdotool type --delay 20 "Alpha Beta Gamma"
xdotool key Escape
expect "the line is stored" "select count(*) from entry where content = 'Alpha Beta Gamma'" "1"
settle
# Right of "Gamma", in the row's empty stretch before its trailing buttons.
xdotool mousemove --sync $((X + 700)) $((Y + 163)) click 1
settle
xdotool type --delay 20 "X"
xdotool key Escape
expect "the letter is stored where the click was" "select content from entry where content like '%Alpha%'" \
    "Alpha Beta GammaX"
# A drag over "Beta": the word typed over it replaces it.
read -r left right < <(word_columns row $column_left 153 560 22 1)
xdotool mousemove --sync $((left - 1)) $((Y + 163)) mousedown 1
xdotool mousemove --sync $((left + 8)) $((Y + 163)) mousemove --sync $((right + 1)) $((Y + 163)) mouseup 1
settle
xdotool type --delay 20 "Z"
xdotool key Escape
expect "the dragged word is replaced" "select content from entry where content like '%Alpha%'" "Alpha Z GammaX"

# 2. Three lines broken with Shift+Return; the last two selected and made a list with "Lists…", then numbered.
# "Lists…" is the formatting panel's last button, at its right end; it opens the list panel, a menu of marker
# kinds (bullets first, numbers fifth).
list_panel() {
    local id
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$window" ] && continue
        [ "$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')" -ge 100 ] && return 0
    done
    return 1
}
no_list_panel() { ! list_panel; }
choose_list_kind() { # downs: the list panel's item that many steps down
    local px py pw ph
    read -r _ px py pw ph < <(panel_window)
    xdotool mousemove --sync $((px + pw - 20)) $((py + ph / 2)) click 1
    wait_until "the list panel opens" 5 -- list_panel
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    wait_until "the list panel closes" 5 -- no_list_panel
    settle
}
keys ctrl+n
settle
xdotool type --delay 20 "Seeds to buy:"
xdotool key shift+Return
xdotool type --delay 20 "Tomatoes"
xdotool key shift+Return
xdotool type --delay 20 "Basil"
xdotool key --clearmodifiers shift+Up shift+Home
wait_until "the formatting panel shows" 5 -- panel_window
choose_list_kind 1
wait_until "the formatting panel shows again over the listed lines" 5 -- panel_window
choose_list_kind 5
xdotool key Escape
# Read with each line break (a line feed) as "|" and each bullet as "*".
expect "only the two selected lines are numbered, the bullets they had given way" \
    "select replace(replace(content, char(10), '|'), char(8226), '*') from entry where content like '%Seeds%'" \
    "Seeds to buy:|1. Tomatoes|2. Basil"
quit_app
echo "1 passed, 0 failed"
