#!/usr/bin/env bash
# The text editor end to end on a board: starts the real application under Xvfb with a private home, then, as a
# person would, opens a new text entry (Ctrl+N), types a line, selects its last word (Ctrl+Shift+Left) and makes
# it bold with Ctrl+B, leaves with Escape; opens another, inserts a table from the "/" menu, types into its
# first cell and leaves it with a click elsewhere on the board. The stored formatted bytes are read back from
# the store: the bold run and the table with its cells. Needs Xvfb, xdotool and sqlite3: without them it fails,
# never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

# The stored formatted text of the entry whose plain content is like $1, as text.
stored_bytes() {
    query "select cast(rich_text_data as text) from entry where content like '$1'"
}
# Waits until the stored formatted text of the entry whose content is like $2 matches the extended regular
# expression $3.
expect_bytes() { # description, content pattern, pattern
    local got=""
    for _ in $(seq "$(tries 5)"); do
        got=$(stored_bytes "$2" 2>/dev/null | tr '\n' ' ' || true)
        grep -Eq -- "$3" <<<"$got" && { echo "ok: $1"; return 0; }
        sleep 0.1
    done
    echo "FAIL: $1: no match for '$3' in:"
    echo "$got"
    cat "$log"
    exit 1
}
source "$(dirname "$0")/../../Support/board_steps.sh"

start_app

# 1. A text entry with its last word bold.
keys ctrl+n
settle
xdotool type --delay 20 "Make this bold"
xdotool key --clearmodifiers ctrl+shift+Left
keys ctrl+b
settle
xdotool key Escape
expect "the text entry is stored" "select count(*) from entry where content = 'Make this bold'" "1"
# The bold run: a plain run switched to bold right before the word, and no bold before it.
expect_bytes "the word is stored bold" "Make this bold" '\\plain\\f[0-9]+\\fs[0-9]+\\b bold'
expect_bytes "the start is not bold" "Make this bold" '\\plain\\f[0-9]+\\fs[0-9]+ Make this \\plain'

# 2. A table from the "/" menu of an empty entry, left with a click elsewhere.
compose_table
xdotool type --delay 20 "First"
settle
# An empty stretch of the board below its entries.
xdotool mousemove --sync $((X + 700)) $((Y + 640)) click 1
expect "the table entry is stored" "select count(*) from entry where content like 'First%'" "1"
expect_bytes "the table is stored" "First%" '\\varnikblock table;cols=3;'
expect_bytes "its last cell is stored" "First%" '\\varnikblock cell;table=0;row=2;rowSpan=1;col=2;colSpan=1;'
expect_bytes "the typed cell holds the text" "First%" '\\pard\\varnikblk[0-9]+ \\plain[^ ]* First\\par'

quit_app
echo "1 passed, 0 failed"
