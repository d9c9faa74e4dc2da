#!/usr/bin/env bash
# Formatted text shown in rows that are not being edited, in the running application: starts the real
# application under Xvfb with openbox and a private home, then, as a person would, pastes an HTML table of two
# rows and two cells into a new entry (Ctrl+N, Ctrl+V) and ends editing (Escape): the row must show the cells
# side by side in two rows, not one cell per line. Then it types "Visit https://example.org today" into a new
# entry and ends editing: the address must be drawn in the link colour while the stored text stays plain. Both
# again in the dark appearance after a restart. Needs Xvfb, openbox, xdotool, xclip and sqlite3: without them it
# fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }

source "$(dirname "$0")/../../Support/board_steps.sh"
# The board's rows, from the window's left edge and top: their text column (right of the rows' handles) and
# the first rows; the first row alone, where the table is.
rows_left=336
rows_top=140
rows_w=450
rows_h=300
first_row_h=120

# How the grab NAME lays out text in the first row: the bands of pixel rows holding text (pixels of
# contrast 4 or more against the background; grid lines and header backgrounds are fainter) in a strip at
# the start of the text and in a strip 130 to 230 pixels to its right, where a second column stands. Prints
# "left RIGHT-BANDS LEFT-BANDS side-by-side ALIGNED": ALIGNED counts the right strip's bands that share rows
# with a band of the left strip.
text_layout() { # NAME
    python3 - "$home/$1.xwd" $((X + rows_left)) $((Y + rows_top)) "$rows_w" "$first_row_h" "$support_dir" <<'EOF'
import sys
from collections import Counter
sys.path.insert(0, sys.argv[6])
import screen
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
_, _, pixel = screen.read_xwd(path)
def lum(c):
    def ch(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = c
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b)
def contrast(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
counts = Counter(pixel(px, py) for py in range(y, y + h) for px in range(x, x + w, 3))
background = counts.most_common(1)[0][0]
known = {}
def is_text(colour):
    if colour not in known:
        known[colour] = contrast(colour, background) >= 4
    return known[colour]
text = [[is_text(pixel(px, py)) for px in range(x, x + w)] for py in range(y, y + h)]
columns_with_text = [i for i in range(w) if any(row[i] for row in text)]
if not columns_with_text:
    print("no text")
    sys.exit(0)
start = columns_with_text[0]
def bands(first, last):
    found, inside = [], False
    for i, row in enumerate(text):
        hit = any(row[first:last])
        if hit and not inside:
            found.append([i, i])
        if hit:
            found[-1][1] = i
        inside = hit
    return found
left = bands(start, start + 100)
right = bands(start + 130, start + 230)
aligned = sum(1 for a in right if any(a[0] <= b[1] and b[0] <= a[1] for b in left))
print(f"left {len(left)} right {len(right)} aligned {aligned}")
EOF
}
# Whether a fresh grab NAME shows the pasted table in the first row as two rows of two cells side by side: two
# lines of text, each of them in both columns.
shows_table() { # NAME
    grab "$1"
    local layout
    layout=$(text_layout "$1")
    echo "$1: $layout" >>"$log"
    [ "$layout" = "left 2 right 2 aligned 2" ]
}
# How many pixels of the rows' region in the grab NAME are in a link's blue (light or dark appearance).
link_pixels() { # NAME
    python3 - "$home/$1.xwd" $((X + rows_left)) $((Y + rows_top)) "$rows_w" "$rows_h" "$support_dir" <<'EOF'
import sys
sys.path.insert(0, sys.argv[6])
import screen
path, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
counts = screen.region(path, x, y, w, h)
print(sum(n for (r, g, b), n in counts.items() if b > 200 and b > r + 120 and b > g + 50))
EOF
}
shows_link() { # NAME
    grab "$1"
    [ "$(link_pixels "$1")" -gt 40 ]
}

printf '%s' '<table><tr><th>Plant</th><th>Month</th></tr><tr><td>Tomato</td><td>April</td></tr></table>' \
    >"$home/table.html"

start_app

# 1. The HTML table pasted into a new entry, editing ended.
xclip -quiet -selection clipboard -t text/html -i "$home/table.html" >>"$log" 2>&1 &
track $!
wait_until "the clipboard holds the HTML" 5 -- sh -c "xclip -o -selection clipboard -t TARGETS | grep -q text/html"
keys ctrl+n
settle
keys ctrl+v
settle
xdotool key Escape
settle
expect "the pasted table is stored" "select count(*) from entry where content like 'Plant%Month%Tomato%April%'" "1"
wait_until "the row shows the table's two rows of two cells side by side" 5 -- shows_table table
echo "ok: the row shows the table's two rows of two cells side by side"
[ "$(link_pixels table)" -lt 10 ] || { echo "FAIL: link blue before any address was typed"; exit 1; }

# 2. An address typed as text into a new entry, editing ended.
keys ctrl+n
settle
xdotool type --delay 20 "Visit https://example.org today"
xdotool key Escape
settle
expect "the address is stored as typed" "select count(*) from entry where content = 'Visit https://example.org today'" "1"
expect "the stored address is no link" \
    "select count(*) from entry where content = 'Visit https://example.org today' and instr(cast(rich_text_data as text), 'HYPERLINK') = 0" "1"
wait_until "the address is drawn in the link colour" 5 -- shows_link link
echo "ok: the address is drawn in the link colour"
quit_app

# 3. After a restart, in the dark appearance: the stored table is still shown as a table and the address in the
# link colour.
printf '{"showsMenuBarExtra":false,"appearance":"dark"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
wait_until "the table is shown as a table in the dark" 5 -- shows_table table-dark
echo "ok: the table is shown as a table in the dark"
wait_until "the address is drawn in the link colour in the dark" 5 -- shows_link link-dark
echo "ok: the address is drawn in the link colour in the dark"
quit_app
echo "1 passed, 0 failed"
