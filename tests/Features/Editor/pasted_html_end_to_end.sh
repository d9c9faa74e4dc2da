#!/usr/bin/env bash
# Pasting HTML that nests 60,000 deep (a bold and an italic tag, 840 KB, within the pasteboard's 1 MiB bound)
# into the running application, as a person would with Ctrl+V: into the composer, then into Quick Entry. Each
# time the window must go on answering and the pasted words reach the store within a bound far above what
# reading takes even on a busy machine, and far below the minutes a reader without bounds is held. Then a
# table whose 200 rows each hold a cell spanning 65535 rows and columns (which a reader without bounds lays
# out until the memory is gone), into the composer and into Quick Entry: stored in time, and the stored table
# within 100 rows and 20 columns; and a list of 10,000 items, refused with "Entry too large". Needs Xvfb,
# openbox, xdotool, xclip and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }
source "$(dirname "$0")/../../Support/board_steps.sh"

bound=30
# Serves a file as the clipboard's HTML, in place of what it held.
serve_html() { # file
    xclip -quiet -selection clipboard -t text/html -i "$1" >>"$log" 2>&1 &
    track $!
    wait_until "the clipboard holds $(basename "$1")" 10 -- \
        sh -c "xclip -o -selection clipboard -t text/html 2>/dev/null | cmp -s - '$1'"
}
# Whether the store holds one entry of the kind $1 whose text is like $2.
stored() { [ "$(query "select count(*) from entry where type_raw_value = '$1' and content like '$2'")" = 1 ]; }
# Prints the seconds since $1 (from date +%s.%N).
since() { python3 -c "import sys, time; print(f'{time.time() - float(sys.argv[1]):.1f}')" "$1"; }

# The composer: Ctrl+N, Ctrl+V, Escape stores the entry within the bound, and the window answers.
paste_into_composer() { # what, text like
    keys ctrl+n
    settle
    local started
    started=$(date +%s.%N)
    xdotool key --clearmodifiers ctrl+v
    xdotool key --clearmodifiers Escape
    wait_until "$1 pasted into the composer is stored within ${bound} s" "$bound" -- stored text "$2"
    echo "ok: $1 pasted into the composer is stored after $(since "$started") s"
    wait_until "the main window answers after the paste" "$bound" -- xdotool getwindowname "$window"
    settle
    echo "ok: the main window answers"
}
# Quick Entry, asked for from a second start: Ctrl+V, then Return adds the todo.
paste_into_quick_entry() { # what, text like
    open_quick_entry
    local started
    started=$(date +%s.%N)
    xdotool key --clearmodifiers ctrl+v
    xdotool key --clearmodifiers Return
    wait_until "$1 pasted into Quick Entry is stored within ${bound} s" "$bound" -- stored todo "$2"
    echo "ok: $1 pasted into Quick Entry is stored after $(since "$started") s"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    settle
}
# The largest rows and columns any stored table reaches, spans included, as "rows columns".
stored_table_extent() {
    query "select hex(rich_text_data) from entry where rich_text_data is not null" | python3 -c '
import re, sys
rows = columns = 0
for line in sys.stdin:
    text = bytes.fromhex(line.strip()).decode("latin-1")
    for c in re.findall(r"cols=(-?\d+)", text):
        columns = max(columns, int(c))
    for r, rs, c, cs in re.findall(r"row=(-?\d+);rowSpan=(-?\d+);col=(-?\d+);colSpan=(-?\d+)", text):
        rows = max(rows, int(r) + int(rs))
        columns = max(columns, int(c) + int(cs))
print(rows, columns)'
}

python3 -c 'import sys; n = 60000; sys.stdout.write("<b><i>" * n + "Deep pasted words" + "</i></b>" * n)' \
    >"$home/deep.html"
python3 -c 'import sys; sys.stdout.write("Spanned first<table>"
    + "<tr><td colspan=\"65535\" rowspan=\"65535\">x</td></tr>" * 200 + "</table>Spanned last")' \
    >"$home/spans.html"
python3 -c 'import sys; sys.stdout.write("<ol>" + "<li>Listed</li>" * 10000 + "</ol>")' >"$home/list.html"

start_app
serve_html "$home/deep.html"
paste_into_composer "HTML nested 60,000 deep" "Deep pasted words"
paste_into_quick_entry "HTML nested 60,000 deep" "Deep pasted words"

# A table of 200 rows of cells spanning 65535 rows and columns.
serve_html "$home/spans.html"
paste_into_composer "the spanning table" "Spanned first%"
expect "the stored text keeps the words after the table" \
    "select count(*) from entry where content like 'Spanned first%Spanned last'" 1
read -r rows columns <<<"$(stored_table_extent)"
if ! { [ "$rows" -ge 1 ] && [ "$rows" -le 100 ] && [ "$columns" -ge 1 ] && [ "$columns" -le 20 ]; }; then
    echo "FAIL: the stored table reaches $rows rows and $columns columns, past 100 by 20"
    cat "$log"
    exit 1
fi
echo "ok: the stored table reaches $rows rows and $columns columns"
paste_into_quick_entry "the spanning table" "Spanned first%"

# A list of 10,000 items into the composer: refused, with the alert, and nothing stored.
serve_html "$home/list.html"
alert_shown() { search_windows --onlyvisible --name '^Entry too large' 2>/dev/null | grep -q .; }
alert_gone() { ! alert_shown; }
keys ctrl+n
settle
xdotool key --clearmodifiers ctrl+v
wait_until "the list of 10,000 items is refused with the Entry too large alert" "$bound" -- alert_shown
echo "ok: the list of 10,000 items is refused"
xdotool key Return
wait_until "the alert closes" 10 -- alert_gone
xdotool key --clearmodifiers Escape
settle
expect "nothing of the list is stored" "select count(*) from entry where content like '%Listed%'" 0

quit_app
echo "1 passed, 0 failed"
