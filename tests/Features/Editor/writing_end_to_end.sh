#!/usr/bin/env bash
# Writing on a board in the running application, checked on the screen and in the store: starts the real
# application under Xvfb with openbox and a private home, then, as a person would, types three lines into the
# composer (all three must show at once), writes a Python code block from the "/" menu (its text must show
# while it is written, and once stored in more than one colour), pastes an HTML list with bold text and a link
# (the stored entry must hold the list's items), and finds a word with Ctrl+F in an entry being edited (the
# find bar must mark the match). Then it starts the application again in the dark appearance, where the
# stored code must still show its colours. Needs Xvfb, openbox, xdotool, xclip and sqlite3: without them it
# fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }

source "$(dirname "$0")/../../Support/board_steps.sh"
# The board's text column (from the window's left edge), right of the rows' check boxes and buttons, left of
# their trailing buttons.
column_left=335
column_w=600
# Whether a fresh grab NAME shows at least $2 lines of text in the column between $3 and $3 + $4.
shows_lines() { # NAME, lines, top, height
    grab "$1"
    [ "$(region_lines "$1" $((X + column_left)) $((Y + $3)) "$column_w" "$4")" -ge "$2" ]
}
# Whether a fresh grab NAME shows code coloured by its kind in the column between $2 and $2 + $3: purple
# keywords and green strings, each in more than a few pixels (links are blue, text is grey to black).
shows_code_colours() { # NAME, top, height
    grab "$1"
    region_colours "$1" $((X + column_left)) $((Y + $2)) "$column_w" "$3" | python3 -c '
import sys
purple = green = 0
for line in sys.stdin:
    colour, count = line.split()
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    purple += int(count) if r > g + 60 and b > g + 80 else 0
    green += int(count) if g > r + 60 and g > b + 40 else 0
sys.exit(0 if purple > 20 and green > 20 else 1)'
}
# Whether a fresh grab NAME shows the find bar's current match (its amber marking) between $2 and $2 + $3.
shows_current_match() { # NAME, top, height
    grab "$1"
    [ "$(region_count "$1" $((X + column_left)) $((Y + $2)) "$column_w" "$3" ffcc00 12)" -gt 40 ]
}

start_app

# 1. Three lines in the composer, all visible at once while they are written.
keys ctrl+n
settle
xdotool type --delay 20 "Alpha line"
xdotool key shift+Return
xdotool type --delay 20 "Beta line"
xdotool key shift+Return
xdotool type --delay 20 "Gamma line"
wait_until "the composer shows all three lines" 5 -- shows_lines composer-three-lines 3 140 110
echo "ok: the composer shows all three lines"
xdotool key Escape
# Shift+Return is stored as a plain line feed, as search, lists, copies and backups read it.
expect "the three lines are stored with line feeds" \
    "select count(*) from entry where content = 'Alpha line' || char(10) || 'Beta line' || char(10) || 'Gamma line'" "1"

# 2. A Python code block from the "/" menu: Text, Todo, Table, Code Block.
compose_code_block
xdotool type --delay 20 'def hello(name):'
xdotool key Return
xdotool type --delay 20 '    return "hi " + name  # comment'
# Below the first entry: the block's language and Copy line, then its two lines of code.
wait_until "the code shows while it is written" 5 -- shows_lines composer-code 3 228 130
echo "ok: the code shows while it is written"
xdotool key Escape
expect "the code block is stored" "select count(*) from entry where content like 'def hello(name):%# comment'" "1"
wait_until "the stored code shows its colours" 5 -- shows_code_colours stored-code 228 120
echo "ok: the stored code shows its colours"

# 3. An HTML list with bold text and a link, pasted into a new entry.
printf '%s' '<ul><li>one</li><li>two</li></ul><p><b>bold</b> <a href="https://example.org">link</a></p>' \
    >"$home/pasted.html"
xclip -quiet -selection clipboard -t text/html -i "$home/pasted.html" >>"$log" 2>&1 &
track $!
wait_until "the clipboard holds the HTML" 5 -- sh -c "xclip -o -selection clipboard -t TARGETS | grep -q text/html"
keys ctrl+n
settle
keys ctrl+v
settle
xdotool key Escape
expect "the pasted list is stored with its items" \
    "select count(*) from entry where content = char(8226, 9) || 'one' || char(10) || char(8226, 9) || 'two' || char(10) || 'bold link'" "1"
expect "the pasted link is stored" \
    "select count(*) from entry where content like '%bold link' and instr(cast(rich_text_data as text), 'https://example.org') > 0" "1"

# 4. Ctrl+F in the first entry while it is edited: the find bar marks "Gamma".
settle
xdotool mousemove --sync $((X + column_left + 40)) $((Y + 168)) click 1
settle
keys ctrl+f
settle
xdotool type --delay 20 "gamma"
wait_until "the find bar marks the match" 5 -- shows_current_match find-bar 140 130
echo "ok: the find bar marks the match"
xdotool key Escape
xdotool key Escape
expect "finding changed no text" "select count(*) from entry where content like 'Alpha line%Beta line%Gamma line'" "1"
quit_app

# 5. Again in the dark appearance: the stored code keeps its colours.
printf '{"showsMenuBarExtra":false,"appearance":"dark"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
wait_until "the stored code shows its colours in the dark" 5 -- shows_code_colours stored-code-dark 228 120
echo "ok: the stored code shows its colours in the dark"
quit_app
echo "1 passed, 0 failed"
