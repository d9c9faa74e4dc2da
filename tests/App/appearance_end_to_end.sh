#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on the demo store. With the main window, the
# Desktop Board and the settings open in the light appearance, the toolbar's Appearance menu switches to
# Dark; every window follows at once and its text stays readable: the sidebar's unselected board names, the
# board's title, the new-entry prompt and the Desktop Board's board name are measured against their
# background (contrast of 4.5 or more).
# First, with the pointer resting below the rows of a window that moved and grew under it, no row shows
# its hover handles. Needs Xvfb, xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"
QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || { echo "FAIL: the demo store was not written"; exit 1; }
printf '{"showsMenuBarExtra":false}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

start_app
# Places inside the main window (1000 x 700) as absolute screen points.
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "ox=" $4} /Absolute upper-left Y/ {print "oy=" $4}')"
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1; }

# Regions of the main window's texts: x y w h inside the window.
declare -A texts=(
    [unselected board name in the sidebar]="40 242 60 18"
    [board title]="290 60 80 32"
    [new-entry prompt]="348 285 200 17"
)
readable() { # grab, minimum contrast
    local failed=0 name x y w h ratio
    for name in "${!texts[@]}"; do
        read -r x y w h <<<"${texts[$name]}"
        ratio=$(region_contrast "$1" $((ox + x)) $((oy + y)) "$w" "$h")
        if python3 -c "import sys; sys.exit(0 if $ratio >= $2 else 1)"; then
            echo "ok: $1: $name reads at $ratio"
        else
            echo "FAIL: $1: $name has a contrast of $ratio (less than $2)"
            failed=1
        fi
    done
    return $failed
}

grab light
readable light 4.5 || { cat "$log"; exit 1; }
# The window moved and grew under a still pointer, which now rests on the board's blank space below the
# rows: no row keeps the hover handles (drag handle, insert button) it may have shown on the way.
handles=$(region_contrast light $((ox + 284)) $((oy + 145)) 48 135)
python3 -c "import sys; sys.exit(0 if $handles < 1.5 else 1)" ||
    { echo "FAIL: a row shows hover handles away from the pointer (contrast $handles)"; cat "$log"; exit 1; }
echo "ok: no row shows hover handles away from the pointer"

# The Desktop Board (Window ▸ Show Desktop Board) and the settings (Ctrl+,) are open during the switch.
xdotool key --clearmodifiers ctrl+comma
wait_until "the settings window" 10 -- find_window '^Settings'
xdotool windowfocus --sync "$window" 2>/dev/null || true
opens_menu "the Window menu opens" -- xdotool mousemove --window "$window" 149 8 click 1
xdotool key Down Down Return
wait_until "the Desktop Board window" 10 -- find_window '^Desktop Board'
# Beside the texts that are measured, so people can look at them in the grabs too.
xdotool windowmove --sync "$(find_window '^Desktop Board')" 640 330 2>/dev/null || true
xdotool windowmove --sync "$(find_window '^Settings')" 250 380 2>/dev/null || true

# Appearance ▸ Dark in the main window's toolbar.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 875 33 click 1
sleep 0.5
xdotool key Down Down Down Return
# The sidebar's blank space below its boards, in the light appearance.
blank() { region_colours "$1" $((ox + 100)) $((oy + 420)) 10 10 | sed -n 1p | cut -d' ' -f1; }
light_blank=$(blank light)
dark_background() {
    grab dark
    [ "$(blank dark)" != "$light_blank" ]
}
wait_until "the main window turns dark" 10 -- dark_background
readable dark 4.5 || { cat "$log"; exit 1; }
# The other windows, brought forward for a person to look at.
xdotool windowraise "$(find_window '^Settings')" 2>/dev/null || true
xdotool windowraise "$(find_window '^Desktop Board')" 2>/dev/null || true
wait_still_at "the windows brought forward" 0 0 1280 800
grab dark-windows
board=$(find_window '^Desktop Board')
eval "$(xwininfo -id "$board" | awk '/Absolute upper-left X/ {print "bx=" $4} /Absolute upper-left Y/ {print "by=" $4}')"
ratio=$(region_contrast dark-windows $((bx + 46)) $((by + 9)) 40 18)
python3 -c "import sys; sys.exit(0 if $ratio >= 4.5 else 1)" ||
    { echo "FAIL: the Desktop Board's board name has a contrast of $ratio"; cat "$log"; exit 1; }
echo "ok: dark: the Desktop Board's board name reads at $ratio"

quit_app
echo "1 passed, 0 failed"
