#!/usr/bin/env bash
# End to end: what Quick Entry opens or causes comes in front of it. Starts the real application under Xvfb
# with openbox, a private home and its own session bus and, as a person would:
#   settings  types a draft into the panel (Ctrl+Alt+Space) and presses Ctrl+,: Settings stands above the
#             panel with the keyboard; once it is closed the panel is on top again with the keyboard, and
#             Return saves the draft;
#   open      with Settings already open from the main window, shows the panel (`varnik --quick-entry`) and
#             types; Ctrl+, brings the open Settings above the panel with the keyboard, and Ctrl+W closes it
#             with the panel back on top with the keyboard. With Settings open again in front, the hot key
#             brings the panel up on top (always on top again) with the keyboard; a click on Settings, where
#             it shows beside the panel, brings it above the panel with the keyboard. What is typed into the
#             panel in between is saved whole with Return;
#   lock      leaves a todo in the main window's composer while another process holds the store's write
#             lock and shows the panel: the alert that the composer raises stands above the panel with the
#             keyboard; once it is closed (the lock gone) the panel is back with the keyboard and saves what
#             is typed into it.
# The stacking order and the active window are read from the window manager (_NET_CLIENT_LIST_STACKING,
# _NET_ACTIVE_WINDOW), the drafts from the store. Needs Xvfb, openbox, xdotool and sqlite3: without them it
# fails, never skips.
set -euo pipefail
varnik=$1
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(settings open lock)

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() {
    echo "FAIL: $1"
    grab failure
    cat "$log"
    exit 1
}
quick_entry_panel() { search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1; }
panel_hidden() { [ -z "$(quick_entry_panel || true)" ]; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //' | xargs printf '%d\n'; }
is_active() { [ "$(active_window)" = "$1" ]; }
# The window manager's stacking order, bottom to top, as decimal window ids.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g' | xargs -n1 printf '%d\n'; }
# Whether window `upper` stands above window `lower`.
is_above() { # upper, lower
    local order
    order=$(stacking)
    local up low
    up=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
    low=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
    [ -n "$up" ] && [ -n "$low" ] && [ "$up" -gt "$low" ]
}
# Whether the window manager keeps the window above the others (_NET_WM_STATE_ABOVE).
is_on_top() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
show_panel() {
    xdotool key --clearmodifiers ctrl+alt+space
    wait_until "the hot key shows Quick Entry" 10 -- quick_entry_panel
    panel=$(quick_entry_panel)
    wait_until "Quick Entry has the keyboard" 10 -- is_active "$panel"
}
# The first visible window of the application that is neither the main window nor the panel.
other_window() {
    search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF -e "$window" -e "$panel" | head -n1
}
# The window in front: above the panel, with the keyboard.
expect_in_front() { # description, window
    wait_until "$1 stands above the panel" 10 -- is_above "$2" "$panel"
    wait_until "$1 has the keyboard" 10 -- is_active "$2"
    echo "ok: $1 stands above the panel with the keyboard"
}
# The panel back in front once the other window closed.
expect_panel_back() { # description
    wait_until "the panel has the keyboard again after $1" 10 -- is_active "$panel"
    wait_until "the panel stands above the main window after $1" 10 -- is_above "$panel" "$window"
    echo "ok: the panel is back above with the keyboard after $1"
}

part_settings() {
    show_panel
    xdotool type --delay 20 "Draft kept while in Settings"
    xdotool key --clearmodifiers ctrl+comma
    wait_until "Ctrl+, opens Settings" 10 -- search_windows --onlyvisible --name '^Settings$'
    local settings
    settings=$(search_windows --onlyvisible --name '^Settings$' | head -n1)
    expect_in_front "Settings" "$settings"
    grab settings_in_front
    xdotool key --clearmodifiers alt+F4
    wait_until "Alt+F4 closes Settings" 10 -- bash -c '! search_windows --onlyvisible --name "^Settings$"'
    expect_panel_back "Settings"
    xdotool key Return
    wait_until "Return saves the draft and hides the panel" 10 -- panel_hidden
    expect "the draft typed before Settings opened is saved" \
        "select count(*) from entry where content = 'Draft kept while in Settings'" "1"
}

part_open() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+comma
    wait_until "Ctrl+, opens Settings from the main window" 10 -- search_windows --onlyvisible --name '^Settings$'
    local settings
    settings=$(search_windows --onlyvisible --name '^Settings$' | head -n1)
    wait_until "Settings has the keyboard" 10 -- is_active "$settings"
    timeout 30 "$varnik" --quick-entry >>"$home/second.log" 2>&1 || fail "the second start did not hand over --quick-entry"
    wait_until "varnik --quick-entry shows Quick Entry" 10 -- quick_entry_panel
    panel=$(quick_entry_panel)
    wait_until "Quick Entry has the keyboard" 10 -- is_active "$panel"
    wait_until "Quick Entry stands above Settings" 10 -- is_above "$panel" "$settings"
    xdotool type --delay 20 "Typed before"

    xdotool key --clearmodifiers ctrl+comma
    expect_in_front "Settings, open already and asked for again" "$settings"
    xdotool key --clearmodifiers ctrl+w
    wait_until "Ctrl+W closes Settings" 10 -- bash -c '! search_windows --onlyvisible --name "^Settings$"'
    expect_panel_back "Settings closed with Ctrl+W"
    wait_until "the panel is always on top again" 10 -- is_on_top "$panel"
    xdotool type --delay 20 " and after"

    xdotool key --clearmodifiers ctrl+comma
    wait_until "Ctrl+, opens Settings again" 10 -- search_windows --onlyvisible --name '^Settings$'
    settings=$(search_windows --onlyvisible --name '^Settings$' | head -n1)
    expect_in_front "Settings opened again" "$settings"
    # Settings at the screen's corner, where part of it shows beside the centred panel.
    xdotool windowmove --sync "$settings" 0 0 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+alt+space
    wait_until "the hot key brings the panel above Settings" 10 -- is_above "$panel" "$settings"
    wait_until "the hot key gives the panel the keyboard" 10 -- is_active "$panel"
    wait_until "the hot key puts the panel always on top" 10 -- is_on_top "$panel"
    echo "ok: the hot key brings the panel up on top over the open Settings, with the keyboard"
    xdotool type --delay 20 " the hot key"

    window_geometry "$settings"
    xdotool mousemove --sync $((X + 40)) $((Y + HEIGHT / 2)) click 1
    expect_in_front "Settings, clicked where it shows beside the panel" "$settings"
    xdotool key --clearmodifiers ctrl+w
    wait_until "Ctrl+W closes Settings again" 10 -- bash -c '! search_windows --onlyvisible --name "^Settings$"'
    expect_panel_back "Settings clicked and closed"
    xdotool type --delay 20 " and a click"
    xdotool key Return
    wait_until "Return saves the draft and hides the panel" 10 -- panel_hidden
    expect "everything typed into the panel around Settings is saved as one todo" \
        "select count(*) from entry where content = 'Typed before and after the hot key and a click'" "1"
}

part_lock() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
    xdotool type --delay 20 "Left in the composer"
    hold_write_lock

    show_panel
    # Leaving the composer for the panel ends its editing; under the lock its todo cannot be created.
    xdotool type --delay 50 "Quick"
    wait_until "the composer's todo fails under the lock" 15 -- grep -q "Entry persistence failed" "$log"
    wait_until "the composer's alert opens" 10 -- other_window
    local alert
    alert=$(printf '%d' "$(other_window)")
    expect_in_front "the composer's alert" "$alert"
    xwd -id "$alert" -silent >"$home/alert.xwd"
    [ -z "${VARNIK_E2E_SHOTS:-}" ] || python3 "$support_dir/screen.py" png "$home/alert.xwd" "$VARNIK_E2E_SHOTS/alert_in_front.png"

    release_write_lock
    xdotool key Escape # the alert's OK
    expect_panel_back "the alert"
    expect "the composer's todo is created once the lock is gone" \
        "select count(*) from entry where content = 'Left in the composer'" "1"
    xdotool key ctrl+a
    xdotool type --delay 20 "Typed after the alert"
    xdotool key Return
    wait_until "Return saves the draft and hides the panel" 10 -- panel_hidden
    expect "what is typed into the panel after the alert is saved" \
        "select count(*) from entry where content = 'Typed after the alert'" "1"
}

start_app
for part in "${parts[@]}"; do
    "part_$part"
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
echo "1 passed, 0 failed"
