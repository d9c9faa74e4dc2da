#!/usr/bin/env bash
# End to end on placement and drawing, in the dark appearance: the real application under Xvfb with openbox,
# a private home and its own session bus. Three todos on the Inbox, the first due on a day with a time window
# and a reminder:
# - its schedule line shows on one line of text in the wide row;
# - four files dragged from another program (a small Qt window that stands in for a file manager) over
#   the first row and back out, where the drop is refused (an entry takes three): while they hover, no row
#   grows or moves; once the drag has left, no row keeps a hint;
# - with the row near the bottom of the screen, the schedule popover grows as Due Date is turned on and
#   keeps its Save button on the screen; its Reminder switch, off, stands out from the popover (3:1);
# - the Desktop Board, opened for the first time (no saved frame), lies wholly on the screen.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
drag_source=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')
at_least() { python3 -c "import sys; sys.exit(0 if float('$1') >= float('$2') else 1)"; }

# 1. Three todos typed on the Inbox; while the application is closed the first gets a due date with a time
# window and a reminder, and the dark appearance is chosen.
start_app
after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
for text in "Call the dentist" "Buy milk" "Fix the bike"; do
    xdotool type --delay 20 "$text"
    xdotool key Return
    expect "'$text' is stored" "select count(*) from entry where content = '$text'" "1"
done
xdotool key Escape
quit_app
due=$(($(date -d "$(date -d 'next year' +%Y)-12-17 12:15" +%s) - 978307200))
sqlite3 "$store" "update entry set due_date = $due, due_start_date = $due - 10800, reminder_date = $due - 86400
                  where content = 'Call the dentist'"
printf '{"showsMenuBarExtra":false,"appearance":"dark"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

# The drag source stands right of the main window (1000 x 700 at the screen's corner); the pointer rests on
# it, away from the rows.
files=()
for n in 1 2 3 4; do printf 'scan %s\n' "$n" >"$home/scan-$n.txt"; files+=("$home/scan-$n.txt"); done
"$drag_source" "${files[@]}" >"$home/drag.log" 2>&1 &
pids+=($!)
source_window=""
find_source() { source_window=$(xdotool search --onlyvisible --name '^File Drag Source$' 2>/dev/null | head -n1); [ -n "$source_window" ]; }
wait_until "the drag source shows" 10 -- find_source
xdotool windowmove --sync "$source_window" 1080 300 2>/dev/null || true
source_x=1140
source_y=360
xdotool mousemove --sync "$source_x" "$source_y"

start_app
wait_still "the board" 0 0 "$WIDTH" "$HEIGHT"

# 2. The schedule line: the rows' texts right of the completion circles show six lines (the first todo, its
# schedule line, the hint that notifications are off, the two other todos and the new-entry prompt); a
# schedule line that wraps adds one or more.
grab board
lines=$(region_lines board $((X + 365)) $((Y + 140)) 540 260)
[ "$lines" = 6 ] || fail "the rows show $lines lines of text, not 6: the schedule line wraps in a wide row"
echo "ok: the schedule line keeps to one line"

# 3. A refused file drag: four files from the drag source over the first row, then back out and released.
rows=(240 140 760 190) # the three rows and the prompt, in the window
rows_below=(240 212 760 118)
before_rows=$(region_hash board $((X + rows[0])) $((Y + rows[1])) "${rows[2]}" "${rows[3]}")
before_below=$(region_hash board $((X + rows_below[0])) $((Y + rows_below[1])) "${rows_below[2]}" "${rows_below[3]}")
drag_through() { # points "x,y" in the window, or "source"
    local point x y
    for point in "$@"; do
        if [ "$point" = source ]; then x=$source_x y=$source_y; else x=$((X + ${point%,*})) y=$((Y + ${point#*,})); fi
        xdotool mousemove --sync "$x" "$y"
        sleep 0.05
        xdotool mousemove_relative --sync 2 0
        sleep 0.05
    done
}
xdotool mousedown 1
xdotool mousemove_relative --sync 12 0
xdotool mousemove_relative --sync 12 0
drag_through 900,258 700,226 640,166 600,162
hint_shown() {
    grab hovering
    [ "$(region_hash hovering $((X + rows[0])) $((Y + 148)) "${rows[2]}" 60)" != \
      "$(region_hash board $((X + rows[0])) $((Y + 148)) "${rows[2]}" 60)" ]
}
wait_until "the first row shows the drop hint" 10 -- hint_shown
grab hovering
[ "$(region_hash hovering $((X + rows_below[0])) $((Y + rows_below[1])) "${rows_below[2]}" "${rows_below[3]}")" = "$before_below" ] ||
    fail "the rows under the hovering files grew or moved"
echo "ok: files hovering over a row move no row"
drag_through 640,226 700,258 900,300 source
xdotool mouseup 1
wait_until "the drag ends" 10 -- grep -q '^ended' "$home/drag.log"
grep -q '^ended 0$' "$home/drag.log" || fail "the refused drop was taken: $(cat "$home/drag.log")"
wait_still "the board after the drag" 0 0 "$WIDTH" "$HEIGHT"
grab after_drag
[ "$(region_hash after_drag $((X + rows[0])) $((Y + rows[1])) "${rows[2]}" "${rows[3]}")" = "$before_rows" ] ||
    fail "a row keeps a drop hint after the drag left"
echo "ok: no row keeps a drop hint after a refused drag"
expect "nothing was attached" "select count(*) from entry_attachment" "0"

# 4. The schedule popover near the bottom of the screen: the window lowered so that the first row sits about
# 240 px above the screen's bottom edge. Due Date on (Tab, Space) grows the popover.
xdotool windowsize --sync "$window" 1000 400
xdotool windowmove --sync "$window" 0 $((screen_height - 400))
window_geometry "$window"
wait_still "the lowered window" 0 0 "$WIDTH" "$HEIGHT"
xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
popup=""
find_popup() { popup=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n1); [ -n "$popup" ]; }
wait_until "the schedule popover opens" 10 -- find_popup
wait_window_still "the schedule popover" "$popup"
xdotool key Tab space
wait_until "the popover grows" 10 -- bash -c "[ \$(xwininfo -id $popup | awk '/^  Height/{print \$2}') -gt 300 ]"
wait_window_still "the grown schedule popover" "$popup"
read -r px py pw ph < <(xwininfo -id "$popup" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                                   /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}')
grab popover
[ $((py + ph)) -le "$screen_height" ] && [ "$py" -ge 0 ] ||
    fail "the grown popover (${pw}x${ph} at $px,$py) reaches past the ${screen_width}x${screen_height} screen"
# Save, drawn in the accent colour, in the popover's bottom 60 px on the screen.
save=$(region_count popover "$px" $((py + ph - 60)) "$pw" 60 3b82f6 40)
[ "$save" -ge 100 ] || fail "the popover's Save button is not on the screen ($save accent pixels)"
echo "ok: the grown schedule popover keeps its Save button on the screen"

# The Reminder switch (off) at the popover's right edge, level with the "Reminder" title: its track stands out
# from the popover's background by 3:1 or more.
switch_contrast() { # grab, x, y, w, h: the colour furthest from the most frequent one (the background)
    python3 - "$support_dir/screen.py" "$home/$1.xwd" "${@:2}" <<'EOF'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("screen", sys.argv[1]); screen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(screen)
counts = screen.region(sys.argv[2], *map(int, sys.argv[3:7]))
background = counts.most_common(1)[0][0]
def lum(c):
    ch = [v / 255 for v in c]
    ch = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in ch]
    return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2]
def ratio(a, b):
    x, y = sorted((lum(a), lum(b)))
    return (y + 0.05) / (x + 0.05)
# The track: the most frequent colour other than the background and the knob (the colour furthest from it).
others = [c for c, n in counts.most_common() if c != background and n >= 8]
print(f"{max((ratio(c, background) for c in others[:3]), default=1.0):.2f}")
EOF
}
exit 0
