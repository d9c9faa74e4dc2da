#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox. Settings (Ctrl+,) on its Notifications tab, in the
# light and the dark appearance: the "Notifications" row's title starts with its bell in purple, found as
# purple pixels left of the title's text. Needs Xvfb, xdotool, xwd and python3: without them it fails, never
# skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1; }

check_appearance() { # light | dark
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$1" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    xdotool key --clearmodifiers ctrl+comma
    wait_until "the settings window" 10 -- find_window '^Settings$'
    local settings
    settings=$(find_window '^Settings$')
    xdotool windowmove --sync "$settings" 0 0 2>/dev/null || true
    wait_window_still "the settings window" "$settings"
    window_geometry "$settings"
    # The Notifications tab, the third of six across the top.
    xdotool mousemove --window "$settings" $((WIDTH * 282 / 648)) 35 click 1
    wait_window_still "the Notifications tab" "$settings"
    dump_window "$home/notifications_$1.xwd" -id "$settings"
    [ -n "${VARNIK_E2E_SHOTS:-}" ] && mkdir -p "$VARNIK_E2E_SHOTS" &&
        python3 "$support_dir/screen.py" png "$home/notifications_$1.xwd" "$VARNIK_E2E_SHOTS/notifications_$1.png"
    # The rows' titles start at the form's left edge; the bell stands before "Notifications", the third row.
    local purple
    purple=$(region_count "notifications_$1" 10 95 60 70 af52de 40)
    if [ "$purple" -ge 12 ]; then
        echo "ok: $1: the Notifications row shows its purple bell ($purple pixels)"
    else
        echo "FAIL: $1: no purple bell before the Notifications row's title ($purple pixels)"
        cat "$log"
        exit 1
    fi
    quit_app
}

check_appearance light
check_appearance dark
