#!/usr/bin/env bash
# End to end, as a person would under Xvfb: in Settings > Data, an import of a file that is no backup is
# refused with a red line below the form; choosing a good backup folder afterwards leaves that line as it is,
# and so does the next import panel, opened and cancelled. Light, then dark after a restart.
# Needs Xvfb, xdotool and sqlite3 (scripts/bootstrap installs them): without them this test fails.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
preferences=$XDG_CONFIG_HOME/varnik/preferences.json
refused=$home/refused.varnikbackup
printf 'not a backup\n' >"$refused"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
focus() { # window
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
}
click() { # window x y (inside the window); each click is followed by a wait for what it opens or shows
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
# The settings window's pixels in the status line's red (the warning symbol), below the form's sections.
grab_settings() { # name
    dump_window "$home/$1.xwd" -id "$settings"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
red_below_form() { # name
    python3 "$support_dir/screen.py" count "$home/$1.xwd" 0 395 "$WIDTH" $((HEIGHT - 395)) ff3b30 40
}
shows_red() { grab_settings "$1"; [ "$(red_below_form "$1")" -gt 20 ]; }
# Types `path` into the open file panel titled `title` and accepts it.
answer_panel() { # title, path
    local dialog=""
    wait_until "the panel \"$1\" opens" 10 -- find_window_named "^$1\$"
    dialog=$(find_window "^$1\$")
    focus "$dialog"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    wait_until "the panel \"$1\" closes" 10 -- window_gone "^$1\$"
}
find_window_named() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }

QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>>"$log"

for appearance in light dark; do
    python3 - "$preferences" "$appearance" <<'PY'
import json, os, sys
path, appearance = sys.argv[1], sys.argv[2]
values = json.load(open(path)) if os.path.exists(path) else {}
values.update({"showsMenuBarExtra": False, "appearance": appearance})
json.dump(values, open(path, "w"))
PY
    start_app
    xdotool key --clearmodifiers ctrl+comma
    wait_until "Settings opens" 10 -- find_window_named "^Settings$"
    settings=$(find_window "^Settings$")
    focus "$settings"
    window_geometry "$settings"
    click "$settings" 544 34 # the Data tab
    wait_window_still "the Data tab" "$settings"

    # A refused import: the red line.
    click "$settings" 94 141 # Import Backup…
    answer_panel "Import Backup" "$refused"
    wait_until "the refusal shows in red" 10 -- shows_red "$appearance-refused"
    echo "ok: $appearance: the refused import shows its red line"

    # A good backup folder chosen: the line stays.
    folder=$home/backups-$appearance
    mkdir -p "$folder"
    focus "$settings"
    click "$settings" 117 274 # Choose Backup Folder…
    answer_panel "Choose Backup Folder" "$folder"
    wait_until "the folder is stored" 10 -- grep -q "backups-$appearance" "$preferences"
    wait_window_still "the settings after the folder" "$settings"
    shows_red "$appearance-folder-chosen" || fail "$appearance: the accepted folder took the red line away"
    echo "ok: $appearance: the accepted folder leaves the red line"

    # The next import panel, cancelled: the line still stays.
    focus "$settings"
    click "$settings" 94 141 # Import Backup…
    wait_until "the import panel opens" 10 -- find_window_named "^Import Backup$"
    focus "$(find_window "^Import Backup$")"
    xdotool key Escape
    wait_until "the import panel closes" 10 -- window_gone "^Import Backup$"
    wait_window_still "the settings after the panel" "$settings"
    window_geometry "$settings"
    shows_red "$appearance-after-cancel" || fail "$appearance: the cancelled panel took the red line away"
    echo "ok: $appearance: the red line stays"

    focus "$window"
    quit_app
done
echo "1 passed, 0 failed"
