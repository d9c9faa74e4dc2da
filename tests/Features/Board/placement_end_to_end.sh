#!/usr/bin/env bash
# End to end on placement and drawing, in the dark appearance: the real application under Xvfb with openbox,
# a private home and its own session bus. Three todos on the Inbox, the first due on a day with a time window
# and a reminder:
# - its schedule line shows on one line of text in the wide row;
# - four files dragged from another program (a small Qt window that stands in for a file manager) over
#   the first row and back out, where the drop is refused (an entry takes three): while they hover, the row
#   grows to hold its hint and the rows below show whole, lower down; once the drag has left, no row keeps a
#   hint;
# - with the row near the bottom of the screen, the schedule popover grows as Due Date is turned on and
#   keeps its Save button on the screen; its Reminder switch, off, stands out from the popover (3:1);
# - the Desktop Board, opened for the first time (no saved frame), lies wholly on the screen.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
drag_source=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"
source "$support_dir/file_drag_steps.sh"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')
at_least() { python3 -c "import sys; sys.exit(0 if float('$1') >= float('$2') else 1)"; }

# 1. Three todos typed on the Inbox; while the application is closed the first gets a due date with a time
# window and a reminder, and the dark appearance is chosen.
start_app
type_todos "Call the dentist" "Buy milk" "Fix the bike"
quit_app
due=$(($(date -d "$(date -d 'next year' +%Y)-12-17 12:15" +%s) - 978307200))
sqlite3 "$store" "update entry set due_date = $due, due_start_date = $due - 10800, reminder_date = $due - 86400
                  where content = 'Call the dentist'"
printf '{"showsMenuBarExtra":false,"appearance":"dark"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

# The drag source stands right of the main window (1000 x 700 at the screen's corner); the pointer rests on
# it, away from the rows.
files=()
for n in 1 2 3 4; do printf 'scan %s\n' "$n" >"$home/scan-$n.txt"; files+=("$home/scan-$n.txt"); done
start_file_drag_source "$drag_source" "${files[@]}"
xdotool mousemove --sync "$source_x" "$source_y"

start_app
wait_still "the board" 0 0 "$WIDTH" "$HEIGHT"

# 2. The schedule line: under the first todo's text, right of its completion circle, the schedule line's band
# of text is no taller than the band of the notification hint under it (one line); a schedule line that
# wraps makes a band two lines tall.
text_bands() { # grab, x, y, w, h: "top height" of each band of pixel rows holding text
    python3 - "$support_dir/screen.py" "$home/$1.xwd" "${@:2}" <<'EOF'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("screen", sys.argv[1])
screen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(screen)
path, (x, y, w, h) = sys.argv[2], map(int, sys.argv[3:7])
pixel, xs, ys = screen.clipped(path, x, y, w, h)
background = screen.region(path, x, y, w, h).most_common(1)[0][0]
top = None
for py in list(ys) + [None]:
    ink = py is not None and any(screen.contrast(pixel(px, py), background) >= 2 for px in xs)
    if ink and top is None:
        top = py
    elif not ink and top is not None:
        print(top, py - top)
        top = None
EOF
}
grab board
mapfile -t bands < <(text_bands board $((X + 365)) $((Y + 140)) 540 260)
schedule_height=$(cut -d' ' -f2 <<<"${bands[1]:-0 0}")
hint_height=$(cut -d' ' -f2 <<<"${bands[2]:-0 0}")
[ "$hint_height" -gt 0 ] && [ $((schedule_height * 10)) -le $((hint_height * 14)) ] ||
    fail "the schedule line is $schedule_height px tall, the one-line hint under it $hint_height px: it wraps in a wide row"
echo "ok: the schedule line keeps to one line ($schedule_height px, the hint $hint_height px)"

# 3. A refused file drag: four files from the drag source over the first row, then back out and released.
rows=(240 140 760 190) # the three rows and the prompt, in the window
# The rows below: while files hover over the first row they show whole, moved down by its hint's line.
rows_below=(240 212 500 118)
before_rows=$(region_hash board $((X + rows[0])) $((Y + rows[1])) "${rows[2]}" "${rows[3]}")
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
moved=-1
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
    grab hovering
    moved=$(python3 "$support_dir/screen.py" shifted "$home/board.xwd" "$home/hovering.xwd" \
        $((X + rows_below[0])) $((Y + rows_below[1])) "${rows_below[2]}" "${rows_below[3]}" 60)
    [ "$moved" -gt 0 ] && break
    sleep 0.1
done
[ "$moved" -gt 0 ] || fail "the rows under the hovering files do not show whole below the hovered row"
echo "ok: files hovering over a row: it grows by $moved px, the rows below show whole under it"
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

# 4. The schedule popover of the second todo (no schedule yet), Due Date turned on (Tab, Space) so that it
# grows, with the window lowered so that the row sits about 175 px above the screen's bottom edge: the grown
# popover lies on the screen and shows its Cancel and Save buttons, and its Reminder switch, off, above
# the buttons at its right edge, stands out from the popover: its track (the most frequent colour other
# than the popover's background) by 3:1 or more.
popup=""
find_popup() { popup=$(search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n1); [ -n "$popup" ]; }
popup_geometry() {
    read -r px py pw ph < <(xwininfo -id "$popup" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                                       /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}')
}
popup_grown() { [ "$(xwininfo -id "$popup" | awk '/^  Height/{print $2}')" -gt 300 ]; }
# The popover's own window, grabbed by itself: under Xvfb a grab of the whole screen can show a window shown
# after the main one as black, whatever it draws; its place on the screen is checked from its geometry.
popup_drawn() { popup_geometry; dump_window "$home/popover.xwd" -id "$popup"; at_least "$(region_contrast popover 0 0 "$pw" "$ph")" 3; }
open_grown_popover() {
    xdotool mousemove --sync $((X + 957)) $((Y + 226)) click 1
    wait_until "the schedule popover opens" 10 -- find_popup
    wait_window_still "the schedule popover" "$popup"
    xdotool key Tab space
    wait_until "the popover grows" 10 -- popup_grown
    wait_window_still "the grown schedule popover" "$popup"
    popup_geometry
}
close_popover() {
    xdotool key Escape
    wait_until "the popover closes" 10 -- bash -c "! search_windows --onlyvisible --pid $app | grep -qx $popup"
}
track_contrast() { # grab, x, y, w, h
    python3 - "$support_dir/screen.py" "$home/$1.xwd" "${@:2}" <<'EOF'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("screen", sys.argv[1])
screen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(screen)
counts = screen.region(sys.argv[2], *map(int, sys.argv[3:7])).most_common()
background, track = counts[0][0], (counts[1][0] if len(counts) > 1 else counts[0][0])
print("%.2f" % screen.contrast(track, background))
EOF
}
xdotool windowsize --sync "$window" 1000 400
xdotool windowmove --sync "$window" 0 $((screen_height - 400))
window_geometry "$window"
wait_still "the lowered window" 0 0 "$WIDTH" $((screen_height - Y))
open_grown_popover
[ $((py + ph)) -le "$screen_height" ] && [ "$py" -ge 0 ] ||
    fail "the grown popover (${pw}x${ph} at $px,$py) reaches past the ${screen_width}x${screen_height} screen"
wait_until "the grown popover is drawn" 10 -- popup_drawn
at_least "$(region_contrast popover 0 $((ph - 50)) "$pw" 50)" 3 ||
    fail "the popover's Save button is not drawn on the screen"
echo "ok: the grown schedule popover keeps its Save button on the screen"
ratio=$(track_contrast popover $((pw - 60)) $((ph - 96)) 56 32)
at_least "$ratio" 3 || fail "the Reminder switch, off, stands out from the popover by $ratio only (less than 3)"
echo "ok: the Reminder switch, off, stands out from the popover by $ratio"
close_popover

# 5. The Desktop Board, opened for the first time from the main window's Window menu with the pointer
# resting near the screen's bottom right corner (where the window manager would otherwise place it): its
# frame, title bar included, lies on the screen.
desktop_board=""
find_desktop_board() { desktop_board=$(search_windows --onlyvisible --name '^Desktop Board' 2>/dev/null | head -n1); [ -n "$desktop_board" ]; }
xdotool mousemove --sync $((screen_width - 40)) $((screen_height - 40))
xdotool windowfocus --sync "$window" 2>/dev/null || true
opens_menu "the Window menu opens" -- xdotool key --clearmodifiers alt+w
xdotool key Down Return
wait_until "the Desktop Board opens" 10 -- find_desktop_board
wait_window_still "the Desktop Board" "$desktop_board"
grab desktop_board
frame_is_on_screen "$desktop_board" ||
    fail "the Desktop Board's first frame ($FRAME) reaches past the ${screen_width}x${screen_height} screen"
echo "ok: the Desktop Board's first frame lies on the screen"

xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
echo "1 passed, 0 failed"
