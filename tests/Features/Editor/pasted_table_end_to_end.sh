#!/usr/bin/env bash
# Tables pasted into the composer as a person would with Ctrl+V, each stored with Escape. One whose single cell
# spans 20 columns and 100 rows shows its text at the start of its row on the board (not the empty stretch at
# the table's right edge). One of 3 rows of 40 cells is stored as 3 rows of 20 cells, and the 60 cells past
# the 20th column follow the table, a line each, in the order they were read. Needs Xvfb, openbox, xdotool,
# xclip and sqlite3: without them it fails, never skips.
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

quit_app
echo "1 passed, 0 failed"
