#!/usr/bin/env bash
# Tables pasted into the composer as a person would with Ctrl+V, each stored with Escape. One whose single cell
# spans 20 columns and 100 rows shows its text at the start of its row on the board (not the empty stretch at
# the table's right edge). One of 3 rows of 40 cells is stored as 3 rows of 20 cells, and the 60 cells past
# the 20th column follow the table, a line each, in the order they were read. A click in a cell of that wide
# table, mid-list, edits it in place: the list stays, the table is not scrolled sideways (its row handles and
# the lines after it stay in view) and a bar to scroll it sideways shows at the bottom of the view. A click in
# the last row shown of a table of 40 rows of 3 cells leaves the caret's cell in view. Needs Xvfb, openbox,
# xdotool, xclip and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }
source "$(dirname "$0")/../../Support/board_steps.sh"

# Whether the store holds one text entry whose text is like $1.
stored_like() { [ "$(query "select count(*) from entry where type_raw_value = 'text' and content like '$1'")" = 1 ]; }
# Offers a file as the clipboard's HTML, pastes it into a new entry and stores the entry with Escape.
paste_stored() { # file, stored text like
    xclip -quiet -selection clipboard -t text/html -i "$1" >>"$log" 2>&1 &
    track $!
    wait_until "the clipboard offers $(basename "$1")" 10 -- \
        sh -c "xclip -o -selection clipboard -t text/html 2>/dev/null | cmp -s - '$1'"
    keys ctrl+n
    settle
    xdotool key --clearmodifiers ctrl+v
    xdotool key --clearmodifiers Escape
    wait_until "$(basename "$1") is pasted and stored" 30 -- stored_like "$2"
    settle
}

python3 -c 'import sys; sys.stdout.write("<table><tr><td colspan=\"20\" rowspan=\"100\">Spanned cell</td></tr></table>")' \
    >"$home/spanned.html"
python3 -c 'import sys; sys.stdout.write("<table>" + "".join("<tr>" + "".join(f"<td>r{r}c{c}</td>"
    for c in range(40)) + "</tr>" for r in range(3)) + "</table>")' >"$home/wide.html"

start_app

# The spanning table: its row on the board shows the cell's text where the row starts.
paste_stored "$home/spanned.html" "Spanned cell%"
grab spanned
lines=$(region_lines spanned $((X + 345)) $((Y + 158)) 250 30)
if [ "$lines" -lt 1 ]; then
    echo "FAIL: the saved row of the spanning table shows no text at its start"
    exit 1
fi
echo "ok: the saved row of the spanning table shows its text at its start"

# The table of 3 rows of 40 cells: 3 rows of 20 cells, then the other 60 cells in reading order.
paste_stored "$home/wide.html" "r0c0%"
query "select hex(rich_text_data) || ' ' || content from entry where content like 'r0c0%'" | python3 -c '
import re, sys
data, content = sys.stdin.read().split(" ", 1)
rtf = bytes.fromhex(data).decode("latin-1")
cells = re.findall(r"row=(-?\d+);rowSpan=(-?\d+);col=(-?\d+);colSpan=(-?\d+)", rtf)
places = sorted({(int(r), int(c)) for r, rs, c, cs in cells})
expected = [(r, c) for r in range(3) for c in range(20)]
if places != expected:
    sys.exit(f"FAIL: the stored table holds the cells {places[:5]}... ({len(places)}), not 3 rows of 20")
order = re.findall(r"r\d+c\d+", content)
inside = [f"r{r}c{c}" for r in range(3) for c in range(20)]
after = [f"r{r}c{c}" for r in range(3) for c in range(20, 40)]
if order != inside + after:
    sys.exit("FAIL: the stored text reads " + " ".join(order[:25]) + " ... in place of 3 rows of 20 cells, then the rest")
print("ok: the table is stored as 3 rows of 20 cells, the 60 cells past them after it in reading order")
'

# The bands of text lines in the list's view, in the strip of a table's first column as the board shows it
# (from the text's left edge): "TOP ROWS" each.
list_top=$((Y + 147))
list_height=527
column_bands() { region_bands "$1" $((X + 345)) "$list_top" 110 "$list_height"; }
# (Readers of these lines read them all: one that stops early breaks the pipe, which fails the run.)
# The top of the second of three lines spaced as table rows are (30 to 45 pixels apart): the table's second
# row, as the board shows it.
second_row_of_table() {
    awk '{ top[NR] = $1 } END {
        for (i = 1; i + 2 <= NR && !found; i++)
            if (top[i+1] - top[i] >= 30 && top[i+1] - top[i] <= 45 && top[i+2] - top[i+1] >= 30 && top[i+2] - top[i+1] <= 45) {
                print top[i+1]; found = 1
            }
    }'
}

# The tall table: 40 rows of 3 cells, after the wide one.
python3 -c 'import sys; sys.stdout.write("<table>" + "".join("<tr>" + "".join(f"<td>t{r}x{c}</td>"
    for c in range(3)) + "</tr>" for r in range(40)) + "</table>")' >"$home/tall.html"
paste_stored "$home/tall.html" "t0x0%"

# The wide table mid-list: the spanning table's row above it, the tall table's after it.
keys Up
keys Up
settle
grab mid_list
row=$(column_bands mid_list | second_row_of_table)
[ -n "$row" ] || { echo "FAIL: the wide table's rows are not in the view"; exit 1; }
spanned_before=$(column_bands mid_list | sed -n 1p)
# Its cell r1c2: the third column, 120 pixels each from the text's left edge.
after_change "a click in the wide table's cell r1c2 opens its editor" "${board[@]}" -- \
    xdotool mousemove $((X + 340 + 2 * 120 + 60)) $((row + 8)) click 1
settle
grab wide_edited
spanned_after=$(column_bands wide_edited | sed -n 1p)
if [ "$spanned_after" != "$spanned_before" ]; then
    echo "FAIL: the list moved when the wide table's cell was clicked: the row above it shows its line at '$spanned_after', not '$spanned_before'"
    exit 1
fi
echo "ok: the list stays when a cell of the wide table is clicked"
# Edited, the table keeps room for its handles: 28 pixels left of it, and one above each column at its middle.
# Its second row, edited: found by the lines of its first column, 28 pixels further right.
edited_row=$(region_bands wide_edited $((X + 373)) "$list_top" 110 "$list_height" | second_row_of_table)
[ -n "$edited_row" ] || { echo "FAIL: the first column of the wide table is out of view once edited"; exit 1; }
column_handle=$(region_lines wide_edited $((X + 368 + 50)) $((edited_row - 37 - 40)) 20 25 1.2)
if [ "$column_handle" -lt 1 ]; then
    echo "FAIL: the first column's handle is not above it where the table starts: the table scrolled sideways"
    exit 1
fi
# The 60 lines after the table: the first ones below it, at the text's left edge.
after=$(region_lines wide_edited $((X + 364)) $((edited_row + 2 * 37 + 20)) 120 200)
if [ "$after" -lt 5 ]; then
    echo "FAIL: the lines after the wide table are out of view ($after lines shown below it)"
    exit 1
fi
echo "ok: the wide table is not scrolled sideways: its first column's handle and the lines after it show"
# The sideways bar at the bottom of the view, its arrows at both ends of the text's width.
left_arrow=$(region_lines wide_edited $((X + 341)) $((list_top + list_height - 16)) 12 16 1.5)
right_arrow=$(region_lines wide_edited $((X + 914)) $((list_top + list_height - 16)) 12 16 1.5)
if [ "$left_arrow" -lt 1 ] || [ "$right_arrow" -lt 1 ]; then
    echo "FAIL: no bar to scroll the wide table sideways shows at the bottom of the view"
    exit 1
fi
echo "ok: a bar to scroll the wide table sideways shows at the bottom of the view"

# The tall table at the top of the view; a click in the last of its rows shown whole.
keys Escape
keys Down
settle
grab tall_shown
last=$(column_bands tall_shown | awk -v bottom=$((list_top + list_height - 12)) '$1 + $2 < bottom { top = $1 } END { print top }')
after_change "a click in the tall table's last row shown opens its editor" "${board[@]}" -- \
    xdotool mousemove $((X + 340 + 120 + 60)) $((last + 8)) click 1
settle
grab tall_edited
# The caret's cell is outlined in the accent colour.
outline=$(region_count tall_edited $((X + 340)) "$list_top" 600 "$list_height" 769bef 14)
if [ "$outline" -lt 100 ]; then
    echo "FAIL: the caret's cell in the tall table is out of view after the click ($outline pixels of its outline shown)"
    exit 1
fi
echo "ok: the caret's cell of the tall table is in view after a click in its last row shown"

quit_app
echo "1 passed, 0 failed"
