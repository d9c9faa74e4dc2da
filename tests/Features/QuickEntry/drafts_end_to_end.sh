#!/usr/bin/env bash
# End to end: nothing typed is lost. Starts the real application under Xvfb with a private home and its own
# session bus and, as a person would:
#   reminder  types a reminder time into a todo's schedule editor and clicks Save: the typed time is
#             stored;
#   kept      starts with a Quick Entry draft kept at the last quit: its file stays while the draft is open,
#             through a kill -9 and a restart, and goes once the draft is saved;
#   lock      with another process holding the store's write lock, types a todo into the composer and
#             presses Return: an alert says the entry could not be created and the text stays in the
#             composer; once the lock is released Return saves it.
# The parts run in this order, or only those named after the binary. Needs Xvfb, xdotool and sqlite3: without
# them it fails, never skips.
set -euo pipefail
varnik=$1
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(reminder kept lock)

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() {
    echo "FAIL: $1"
    cat "$log"
    exit 1
}
# Prints the first visible window of the running application whose id is none of `window` and the given
# ones, waiting for one to appear.
other_window() { # [ids to leave out...]
    local found=""
    for _ in $(seq "$(tries 15)"); do
        found=$(search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF -e "$window" "${@/#/-e}" | head -n1 || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
quick_entry_panel() {
    search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1
}
wait_panel() { # description
    local found=""
    for _ in $(seq "$(tries 15)"); do
        found=$(quick_entry_panel || true)
        [ -n "$found" ] && { panel=$found; return 0; }
        sleep 0.1
    done
    fail "$1"
}
no_panel() { [ -z "$(quick_entry_panel || true)" ]; }

# A reminder typed into the schedule editor of a todo's row and saved with a click on Save.
part_reminder() {
    after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
    xdotool type --delay 20 "Call the dentist"
    xdotool key Return
    expect "the todo is stored" "select count(*) from entry where content = 'Call the dentist'" "1"
    xdotool key Escape
    wait_still "the board after the composer closed" 230 40 760 400

    # The first row's schedule button (the window is placed at 1000 x 700 at the screen's corner). Tab
    # reaches the due toggle, then (with no due day) the reminder toggle, the "Remind me" menu and the
    # reminder's date and time.
    xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
    local editor
    editor=$(other_window) || fail "the schedule editor did not open"
    wait_window_still "the schedule editor" "$editor"
    xdotool key Tab Tab space
    wait_window_still "the schedule editor with its reminder" "$editor"
    xdotool key Tab Tab ctrl+a
    local day
    day=$(date -d tomorrow +%Y-%m-%d)
    xdotool type --delay 30 "$day 10:24"
    wait_window_still "the schedule editor with the typed time" "$editor"
    grab reminder_typed
    # Save, straight from the field: the editor's last row, at its bottom right corner.
    window_geometry "$editor"
    xdotool mousemove --sync $((X + WIDTH - 45)) $((Y + HEIGHT - 30)) click 1
    for _ in $(seq "$(tries 10)"); do
        search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$editor" || break
        sleep 0.1
    done
    window_geometry "$window"
    expect "the typed reminder is stored" \
        "select strftime('%Y-%m-%d %H:%M', reminder_date + 978307200, 'unixepoch', 'localtime')
         from entry where content = 'Call the dentist'" "$day 10:24"
}

# A kept Quick Entry draft survives a kill -9 at any time until it is saved.
part_kept() {
    quit_app
    local draft=$XDG_DATA_HOME/varnik/quick-entry-draft.json
    mkdir -p "$(dirname "$draft")" && chmod 700 "$(dirname "$draft")"
    printf '{"content":"Planted draft","type":"todo","heading":0,"schedule":{},"attachments":[]}' >"$draft"
    chmod 600 "$draft"

    start_app
    wait_panel "the kept draft did not open the Quick Entry panel"
    [ -f "$draft" ] || fail "the kept draft's file was removed while the draft is open"
    echo "ok: the kept draft's file stays while the draft is open"
    kill -9 "$app"
    wait_until "the killed application ends" 10 -- has_ended "$app"

    start_app
    wait_panel "the kept draft did not come back after a kill -9"
    [ -f "$draft" ] || fail "the kept draft's file was removed at the second start"
    echo "ok: the kept draft came back after a kill -9"
    xdotool windowfocus --sync "$panel" 2>/dev/null || true
    wait_window_still "the Quick Entry panel" "$panel"
    xdotool key Return
    wait_until "the panel closes after Return" 10 -- no_panel
    expect "the kept draft is saved" "select count(*) from entry where content = 'Planted draft'" "1"
    wait_until "the kept draft's file goes once the draft is saved" 10 -- test ! -e "$draft"
    echo "ok: the kept draft's file goes once the draft is saved"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# A new todo under another process's write lock stays in the composer with the alert shown.
part_lock() {
    after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
    hold_write_lock

    xdotool type --delay 20 "New under lock"
    xdotool key Return
    wait_until "the save fails under the lock" 30 -- grep -q "Entry persistence failed" "$log"
    local alert
    alert=$(other_window) || fail "no alert after the failed save"
    window_geometry "$alert"
    # Read from the alert's own window: under Xvfb and openbox a dialog's pixels read black from the root
    # window (the About box's too), while the window itself holds what it shows.
    alert_lines() {
        dump_window "$home/alert.xwd" -id "$alert" 2>/dev/null &&
            [ "$(region_lines alert 0 0 "$WIDTH" "$HEIGHT")" -ge 2 ]
    }
    wait_until "the alert shows its title and message" 10 -- alert_lines
    [ -z "${VARNIK_E2E_SHOTS:-}" ] || python3 "$support_dir/screen.py" png "$home/alert.xwd" "$VARNIK_E2E_SHOTS/alert.png"
    local lines
    lines=$(region_lines alert 0 0 "$WIDTH" "$HEIGHT")
    echo "ok: the alert is shown ($lines lines)"
    expect "nothing is stored under the lock" "select count(*) from entry where content = 'New under lock'" "0"

    release_write_lock
    xdotool key Return # OK
    for _ in $(seq "$(tries 10)"); do
        search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -qx "$alert" || break
        sleep 0.1
    done
    window_geometry "$window"
    wait_still "the composer after the alert" 230 40 760 400
    xdotool key ctrl+End Return
    expect "the text kept in the composer is saved once the lock is gone" \
        "select count(*) from entry where content = 'New under lock'" "1"
}

start_app
for part in "${parts[@]}"; do
    "part_$part"
done
quit_app
echo "1 passed, 0 failed"
