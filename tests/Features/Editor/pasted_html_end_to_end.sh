#!/usr/bin/env bash
# Pasting HTML that nests 60,000 deep (a bold and an italic tag, 840 KB, within the pasteboard's 1 MiB bound)
# into the running application, as a person would with Ctrl+V: into the composer, then into Quick Entry. Each
# time the window must go on answering and the pasted words reach the store within a bound far above what
# reading takes even on a busy machine, and far below the minutes a reader without bounds is held. Needs
# Xvfb, openbox, xdotool, xclip and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }
source "$(dirname "$0")/../../Support/board_steps.sh"

bound=30
python3 -c 'import sys; n = 60000; sys.stdout.write("<b><i>" * n + "Deep pasted words" + "</i></b>" * n)' \
    >"$home/deep.html"
xclip -quiet -selection clipboard -t text/html -i "$home/deep.html" >>"$log" 2>&1 &
pids+=($!)

start_app
wait_until "the clipboard holds the HTML" 10 -- sh -c "xclip -o -selection clipboard -t TARGETS | grep -q text/html"

# Whether the store holds one entry of the kind $1 with the pasted words.
stored() { [ "$(query "select count(*) from entry where type_raw_value = '$1' and content = 'Deep pasted words'")" = 1 ]; }
# Prints the seconds since $1 (from date +%s.%N).
since() { python3 -c "import sys, time; print(f'{time.time() - float(sys.argv[1]):.1f}')" "$1"; }

# 1. The composer: Ctrl+N, Ctrl+V, Escape stores the entry.
keys ctrl+n
settle
started=$(date +%s.%N)
xdotool key --clearmodifiers ctrl+v
xdotool key --clearmodifiers Escape
wait_until "the paste into the composer is stored within ${bound} s" "$bound" -- stored text
echo "ok: the paste into the composer is stored after $(since "$started") s"
wait_until "the main window answers after the paste" "$bound" -- xdotool getwindowname "$window"
settle
echo "ok: the main window answers"

# 2. Quick Entry, asked for from a second start: Ctrl+V, then Return adds the todo.
open_quick_entry
started=$(date +%s.%N)
xdotool key --clearmodifiers ctrl+v
xdotool key --clearmodifiers Return
wait_until "the paste into Quick Entry is stored within ${bound} s" "$bound" -- stored todo
echo "ok: the paste into Quick Entry is stored after $(since "$started") s"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
quit_app
echo "1 passed, 0 failed"
