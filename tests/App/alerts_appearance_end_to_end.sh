#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on the demo store. In the light appearance and
# again after the toolbar's Appearance menu switched to Dark, a paste over the entry limits into the composer
# opens "Entry too large": the alert is drawn in the chosen appearance (its background is the window colour
# of that appearance) and its OK button's text reads at 4.5:1 or better. In dark, the board header's options
# button ("⋯") reads at 3:1 or better against the header, and the "Unable to Complete Action" alert that a
# change under another process's write lock raises is dark too. Needs Xvfb, xdotool, xclip, xwd, sqlite3 and
# python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2

command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }
source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"
QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || { echo "FAIL: the demo store was not written"; exit 1; }
printf '{"showsMenuBarExtra":false}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"

start_app
find_alert() { search_windows --onlyvisible --name "^$1" 2>/dev/null | head -n1; }
# Grabs a window by itself (the screen's grab leaves a freshly mapped dialog unpainted under Xvfb).
grab_window() { # name, window
    dump_window "$home/$1.xwd" -id "$2"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
at_least() { python3 -c "import sys; sys.exit(0 if $1 >= $2 else 1)"; }
# The alert's background is the appearance's window colour, and its button's label reads.
check_alert() { # grab name, window, expected background RRGGBB
    local name=$1 id=$2 background width height ratio
    wait_window_still "the alert $name" "$id"
    grab_window "$name" "$id"
    width=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
    height=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')
    background=$(region_colours "$name" 0 0 "$width" "$height" | sed -n 1p | cut -d' ' -f1)
    [ "$background" = "$3" ] ||
        { echo "FAIL: $name: the alert is drawn on $background, not on the appearance's $3"; cat "$log"; exit 1; }
    echo "ok: $name: the alert is drawn on $background"
    # The OK button in the alert's bottom right corner.
    ratio=$(region_contrast "$name" $((width - 90)) $((height - 40)) 80 32)
    at_least "$ratio" 4.5 || { echo "FAIL: $name: the button's label has a contrast of $ratio"; cat "$log"; exit 1; }
    echo "ok: $name: the button's label reads at $ratio"
}
# Pastes more than an entry may hold into a new composer and checks the alert it raises.
too_large() { # grab name, expected background
    python3 -c "print('x' * 10001, end='')" | xclip -selection clipboard
    keys ctrl+n
    settle
    xdotool key --clearmodifiers ctrl+v
    wait_until "the Entry too large alert ($1)" 10 -- find_alert 'Entry too large'
    check_alert "$1" "$(find_alert 'Entry too large')" "$2"
    xdotool key Return
    wait_until "the alert closes ($1)" 10 -- bash -c "! search_windows --onlyvisible --name '^Entry too large' | grep -q ."
    xdotool key Escape
    settle
}

# A board of the user's own, whose header has the options button.
click_at 60 252
too_large alert-light f5f5f7

# Appearance ▸ Dark in the main window's toolbar.
# The sidebar's blank space below its boards.
blank() { region_colours "$1" $((X + 100)) $((Y + 420)) 10 10 | sed -n 1p | cut -d' ' -f1; }
dump_window "$home/light.xwd" -root
light_blank=$(blank light)
opens_menu "the Appearance menu opens" -- xdotool mousemove --window "$window" 875 33 click 1
xdotool key Down Down Down Return
dark_window() {
    dump_window "$home/dark.xwd" -root
    [ "$(blank dark)" != "$light_blank" ]
}
wait_until "the main window turns dark" 10 -- dark_window
too_large alert-dark 242427

# The options button at the header's right end, in the dark.
settle
grab dark-header
ratio=$(region_contrast dark-header $((X + 950)) $((Y + 62)) 30 30)
at_least "$ratio" 3 || { echo "FAIL: dark: the board options button has a contrast of $ratio"; cat "$log"; exit 1; }
echo "ok: dark: the board options button reads at $ratio"

# A change under another process's write lock: deleting the selected entry.
click_at 500 160
hold_write_lock
xdotool key --clearmodifiers Delete
wait_until "the Unable to Complete Action alert" 20 -- find_alert 'Unable to Complete Action'
check_alert alert-locked-dark "$(find_alert 'Unable to Complete Action')" 242427
release_write_lock
xdotool key Return

quit_app
echo "1 passed, 0 failed"
