#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on the demo store, started in the light
# appearance and switched to Dark from the toolbar's Appearance menu. A file over 10 MB chosen with a todo's
# attachment button raises "Unable to Attach Files", and the formatting panel's Insert Link opens the
# "Insert Link" sheet: the first grab of each window, taken as soon as it is shown, is drawn on the dark
# window colour. Needs Xvfb, openbox, xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"
QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || { echo "FAIL: the demo store was not written"; exit 1; }
printf '{"showsMenuBarExtra":false,"appearance":"light"}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
large=$home/scan.pdf
head -c $((11 * 1024 * 1024)) /dev/zero >"$large"
dark_window=242427

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
window_named() { [ -n "$(find_window "$1")" ]; }
# Grabs the window named by the pattern the moment it is shown and checks the colour most of it is drawn in.
check_first_frame() { # description, title pattern, grab name
    local id="" width height background
    for _ in $(seq $(($(tries 4) * 5))); do
        id=$(find_window "$2")
        [ -n "$id" ] && break
        sleep 0.02
    done
    [ -n "$id" ] || fail "$1 did not open"
    dump_window "$home/$3.xwd" -id "$id"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$3.xwd" "$VARNIK_E2E_SHOTS/$3.png"
    fi
    width=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
    height=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')
    background=$(region_colours "$3" 0 0 "$width" "$height" | sed -n 1p | cut -d' ' -f1)
    [ "$background" = "$dark_window" ] ||
        fail "$1: its first frame is drawn on $background, not on the dark window colour $dark_window"
    echo "ok: $1: its first frame is drawn on $background"
}

start_app
# Appearance ▸ Dark in the main window's toolbar; the sidebar's blank space below its boards turns dark.
blank() { region_colours "$1" $((X + 100)) $((Y + 420)) 10 10 | sed -n 1p | cut -d' ' -f1; }
grab light
light_blank=$(blank light)
opens_menu "the Appearance menu opens" -- xdotool mousemove --window "$window" 875 33 click 1
xdotool key Down Down Down Return
turned_dark() {
    grab dark
    [ "$(blank dark)" != "$light_blank" ]
}
wait_until "the main window turns dark" 10 -- turned_dark

# A file over 10 MB for the Inbox's first todo, with the attachment button at its row's trailing end.
click_at 60 216
xdotool mousemove --sync $((X + 927)) $((Y + 162)) click 1
wait_until "the file chooser opens" 10 -- window_named '^Attach Files'
chooser=$(find_window '^Attach Files')
wait_window_still "the file chooser" "$chooser"
xdotool type --delay 10 "$large"
xdotool key Return
check_first_frame "Unable to Attach Files" '^Unable to Attach Files' attach-alert-dark
xdotool key Escape
alert_gone() { ! window_named '^Unable to Attach Files'; }
wait_until "Escape closes the alert" 10 -- alert_gone
xdotool windowfocus --sync "$window" 2>/dev/null || true

# A new text entry's words selected: the formatting panel shows, and its Insert Link (the second button from
# its right end) opens the sheet.
keys ctrl+n
settle
xdotool type --delay 20 "Visit the park"
xdotool key --clearmodifiers shift+Home
wait_until "the formatting panel shows" 5 -- panel_window
read -r _ px py pw ph < <(panel_window)
xdotool mousemove --sync $((px + pw - 55)) $((py + ph / 2)) click 1
check_first_frame "Insert Link" '^Insert Link' link-sheet-dark
xdotool key Escape
quit_app
echo "1 passed, 0 failed"
