#!/usr/bin/env bash
# End to end, as a person would under Xvfb: opens Settings, sizes it down to its least and closes it, opens it
# again at a new window's 648 x 585, sees why two shortcuts are refused, records a new Quick Entry shortcut,
# exports a backup from the Data tab, deletes an entry, restores the backup, its whole path typed into the
# chooser from ~ through a hidden folder and opened with Open, and finds the entry back. Needs Xvfb, xdotool
# and sqlite3 (scripts/bootstrap installs them): without them this test fails.
set -euo pipefail
varnik=$1
seed=$2
advance=$3

source "$(dirname "$0")/../../Support/desktop_session.sh"
preferences=$XDG_CONFIG_HOME/varnik/preferences.json
backup=$home/manual.varnikbackup
# A copy of it where the recovery copy lies by default, inside the hidden ~/.local, typed from ~ as the README
# gives that path.
hidden_backup=$home/.local/share/Varnik/Recovery/BeforeRestore.varnikbackup
typed_backup="~/.local/share/Varnik/Recovery/BeforeRestore.varnikbackup"
entry="Renew the library card"

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }
wait_for() { # condition, tries of 0.1 s (as this machine runs)
    for _ in $(seq $(($2 * slowness_percent / 100))); do eval "$1" && return 0; sleep 0.1; done
    return 1
}
count_entry() { sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM entry WHERE content = '$entry'" 2>/dev/null || echo x; }

QT_QPA_PLATFORM=offscreen "$seed" >/dev/null
printf '{"showsMenuBarExtra":false}\n' >"$preferences"
[ "$(count_entry)" = 1 ] || fail "the demo entry is missing"

clock_ms
started_ms=$now_ms
QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="varnik.*.info=true" "$varnik" >"$log" 2>&1 &
app=$!
track "$app"

find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
main=""
wait_for 'main=$(main_window); [ -n "$main" ]' 300 || fail "the main window did not appear"
note_start "$started_ms"
focus() { # window
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
    wait_window_still "the focused window" "$1"
}
click() { # window x y (inside the window); what the click changes settles
    xdotool mousemove --window "$1" "$2" "$3" click 1
    wait_window_still "the window after a click" "$1"
}

# Settings sized down as far as it goes and closed: opened again, it is a new settings window at its own size.
open_settings() { # what opens it (for the failure)
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+comma
    settings=""
    wait_for 'settings=$(find_window "^Settings$"); [ -n "$settings" ]' 100 || fail "$1 did not open Settings"
    focus "$settings"
}
settings_size() { window_geometry "$settings"; echo "$WIDTH x $HEIGHT"; }
sized_down() { window_geometry "$settings" && [ "$WIDTH" -lt 648 ] && [ "$HEIGHT" -lt 585 ]; }
open_settings "Ctrl+,"
xdotool windowsize "$settings" 1 1
wait_for sized_down 50 || fail "Settings was not sized down: $(settings_size)"
wait_window_still "Settings at its least" "$settings"
least=$(settings_size)
xdotool key --clearmodifiers ctrl+w
wait_for '[ -z "$(find_window "^Settings$")" ]' 50 || fail "Ctrl+W did not close Settings"
open_settings "Ctrl+, after Settings was closed"
wait_for '[ "$(settings_size)" = "648 x 585" ]' 20 ||
    fail "Settings closed at its least ($least) opened again at $(settings_size), not at 648 x 585"
echo "ok: Settings closed at $least opens again at 648 x 585"

# Settings, Quick Entry tab: record Ctrl+Alt+K.
click "$settings" 191 34 # the Quick Entry tab
click "$settings" 225 143 # the recorder
# Refused shortcuts say why. The first line of text under "Choose Combination…" is the reason, after its
# warning sign: Shift+K lacks Ctrl, Alt or Super; Ctrl+C has Control and is taken, which reads as wider.
reason_line() { # name of the grab: "LEFT RIGHT" of the reason's line
    dump_window "$home/$1.xwd" -id "$settings"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
    python3 "$support_dir/screen.py" extents "$home/$1.xwd" 20 208 400 20 | head -n1
}
xdotool key --clearmodifiers shift+k
wait_window_still "the refusal of Shift+K" "$settings"
read -r include_left include_right < <(reason_line refused-shift-k) || fail "Shift+K was refused without a reason"
xdotool key --clearmodifiers ctrl+c
wait_window_still "the refusal of Ctrl+C" "$settings"
read -r taken_left taken_right < <(reason_line refused-ctrl-c) || fail "Ctrl+C was refused without a reason"
mapfile -t measured < <("$advance" --scale 0.88 "Include Control, Alt or Super with a key." \
    "This shortcut is unavailable. Choose another shortcut.")
wider=$((measured[1] - measured[0]))
grown=$((taken_right - include_right))
[ "$taken_left" = "$include_left" ] && [ "$grown" -ge $((wider - 4)) ] && [ "$grown" -le $((wider + 4)) ] ||
    fail "Ctrl+C's reason is not \"This shortcut is unavailable…\": its line ends $grown pixels after Shift+K's (the sentences differ by $wider)"
echo "ok: Ctrl+C is refused as unavailable, Shift+K as lacking a modifier"
xdotool key --clearmodifiers ctrl+alt+k
wait_for 'tr -d " \n" <"$preferences" | grep -q "\"keyCode\":75,\"modifiers\":201326592"' 50 ||
    fail "the recorded shortcut was not stored: $(cat "$preferences")"

# Data tab: export a backup.
click "$settings" 544 34 # the Data tab
click "$settings" 94 113 # Export Backup…
dialog=""
wait_for 'dialog=$(find_window "^Export Backup$"); [ -n "$dialog" ]' 100 || fail "the save panel did not open"
focus "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$backup"
xdotool key Return
wait_for '[ -s "$backup" ]' 300 || fail "no backup was written"

# The entry is deleted by another process (the main window's board has no delete command yet); the
# application sees the change when it is next activated.
sqlite3 "$store" "DELETE FROM entry WHERE content = '$entry'"
[ "$(count_entry)" = 0 ] || fail "the entry was not deleted"
focus "$main"

# Settings, Data tab: import the backup, its whole path typed from ~ through a hidden folder (the chooser's
# list leaves hidden folders out), and confirm the replacement.
mkdir -p "$(dirname "$hidden_backup")"
cp "$backup" "$hidden_backup"
focus "$settings"
click "$settings" 94 141 # Import Backup…
wait_for 'dialog=$(find_window "^Import Backup$"); [ -n "$dialog" ]' 100 || fail "the open panel did not open"
focus "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$typed_backup"
# Open, at the chooser's lower right corner, once the typed path has enabled it.
wait_window_still "the chooser with the typed path" "$dialog"
chooser=$(xwininfo -id "$dialog")
xdotool mousemove --window "$dialog" $(($(awk '/^ *Width:/ {print $2}' <<<"$chooser") - 51)) \
    $(($(awk '/^ *Height:/ {print $2}' <<<"$chooser") - 54)) click 1
confirm=""
wait_for 'confirm=$(find_window "^Replace current data\?$"); [ -n "$confirm" ]' 100 ||
    fail "the backup's whole path typed from ~ through a hidden folder, Open opened no \"Replace current data?\" confirmation"
focus "$confirm"
xdotool key Tab space # from Cancel to Replace Current Data
wait_for '[ "$(count_entry)" = 1 ]' 150 || fail "the restored store lacks the entry"
grep -q "Restored backup" "$log" || fail "the restore was not logged"

kill "$app"
wait "$app" 2>/dev/null || true
echo "1 passed, 0 failed"
