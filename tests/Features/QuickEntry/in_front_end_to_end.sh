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
#   alerts    with the main window alone, then Settings, then the Desktop Board open behind the panel, types a
#             text draft and pastes more than an entry may hold: once "Entry too large" is closed with Return,
#             the panel has the keyboard and stays on top, above that window, and Escape cancels it; a draft
#             whose save fails under another process's write lock keeps the panel on top with the keyboard
#             too. No cancelled draft is stored, neither then nor when the application quits;
#   asked     a window asked for while the panel has just taken the keyboard (nothing typed into it) comes
#             above the panel with the keyboard: Ctrl+, with Settings open already, and a varnik:// link from
#             a second start with the main window open and with it closed;
#   tray      the same for the tray menu's "Settings…", "Open Main App" and "Show Desktop Board", each with its
#             window open behind the main window (or behind the panel) and not open. The tray is a stand-in
#             for a desktop panel's (STATUS_NOTIFIER_HOST, the second argument), clicked over the bus.
# The stacking order and the active window are read from the window manager (_NET_CLIENT_LIST_STACKING,
# _NET_ACTIVE_WINDOW), the drafts from the store. Needs Xvfb, openbox, xdotool, xclip and sqlite3: without them
# it fails, never skips.
set -euo pipefail
varnik=$1
tray_host=$2
shift 2
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(settings open lock alerts asked tray)

source "$(dirname "$0")/../../Support/desktop_session.sh"
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (run scripts/bootstrap)"; exit 1; }

fail() {
    echo "FAIL: $1"
    grab failure
    cat "$log"
    exit 1
}
quick_entry_panel() { search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1; }
panel_hidden() { [ -z "$(quick_entry_panel || true)" ]; }
is_active() {
    local active
    window_property active root _NET_ACTIVE_WINDOW
    [ "$((active))" = "$1" ]
}
# Whether window `upper` stands above window `lower` in the window manager's stacking order.
is_above() { # upper, lower
    local stacking order id
    window_property stacking root _NET_CLIENT_LIST_STACKING
    order=$(for id in ${stacking//,/ }; do echo $((id)); done)
    local up low
    up=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
    low=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
    [ -n "$up" ] && [ -n "$low" ] && [ "$up" -gt "$low" ]
}
# Whether the window manager keeps the window above the others (_NET_WM_STATE_ABOVE).
is_on_top() { has_wm_state "$1" _NET_WM_STATE_ABOVE; }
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
    timeout "$(scaled 30)" "$varnik" --quick-entry >>"$home/second.log" 2>&1 || fail "the second start did not hand over --quick-entry"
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

    xdotool key --clearmodifiers ctrl+alt+space
    wait_until "the hot key shows Quick Entry" 10 -- quick_entry_panel
    panel=$(quick_entry_panel)
    # Leaving the composer for the panel ends its editing; under the lock its todo cannot be created, and the
    # save gives up at once, so its alert may take the keyboard before the panel is seen to have it.
    wait_until "the composer's todo fails under the lock" 15 -- grep -q "Entry persistence failed" "$log"
    wait_until "the composer's alert opens" 10 -- other_window
    local alert
    alert=$(printf '%d' "$(other_window)")
    expect_in_front "the composer's alert" "$alert"
    dump_window "$home/alert.xwd" -id "$alert"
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

# A window of the application that shows and is none of the windows named.
new_window() { # known window ids...
    local known=(-e "$window" -e "$panel")
    for id in "$@"; do known+=(-e "$id"); done
    search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF "${known[@]}" | head -n1
}
# Opens the window of the kind (main: none) from the main window, as a person does with the keys; sets
# `behind` to it.
open_behind() { # main | settings | desktop
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_until "the main window has the keyboard" 10 -- is_active "$window"
    case $1 in
    main) behind=$window ;;
    settings)
        xdotool key --clearmodifiers ctrl+comma
        wait_until "Ctrl+, opens Settings" 10 -- search_windows --onlyvisible --name '^Settings$'
        behind=$(search_windows --onlyvisible --name '^Settings$' | head -n1)
        ;;
    desktop)
        # Window ▸ Show Desktop Board.
        xdotool key --clearmodifiers alt+w
        xdotool key Down Return
        wait_until "Window > Show Desktop Board opens it" 10 -- search_windows --onlyvisible --name '^Desktop Board'
        behind=$(search_windows --onlyvisible --name '^Desktop Board' | head -n1)
        ;;
    esac
    wait_until "$1 has the keyboard before the panel shows" 10 -- is_active "$behind"
}
# The panel after one of its own alerts or failures: on top, above the window behind, with the keyboard, so
# that Escape cancels it.
expect_panel_kept() { # description
    wait_until "the panel has the keyboard after $1" 10 -- is_active "$panel"
    wait_until "the panel stays on top after $1" 10 -- is_on_top "$panel"
    wait_until "the panel stands above the window behind after $1" 10 -- is_above "$panel" "$behind"
    xdotool key Escape
    wait_until "Escape cancels the panel after $1" 10 -- panel_hidden
    echo "ok: after $1 the panel kept the keyboard and its place on top, and Escape cancelled it"
}

part_alerts() {
    local kind alert
    python3 -c "print('x' * 10001, end='')" | xclip -selection clipboard
    for kind in main settings desktop; do
        open_behind "$kind"
        show_panel
        xdotool key --clearmodifiers ctrl+2
        xdotool type --delay 20 "kept draft "
        xdotool key --clearmodifiers ctrl+v
        wait_until "Entry too large opens over the panel ($kind behind)" 10 -- new_window "$behind"
        alert=$(new_window "$behind")
        wait_until "Entry too large has the keyboard ($kind behind)" 10 -- is_active "$alert"
        xdotool key Return
        wait_until "Return closes Entry too large ($kind behind)" 10 -- bash -c "! xwininfo -id $alert | grep -q IsViewable"
        expect_panel_kept "Entry too large with $kind behind"
        if [ "$kind" != main ]; then
            xdotool windowfocus --sync "$behind" 2>/dev/null || true
            wait_until "$kind has the keyboard to be closed" 10 -- is_active "$behind"
            xdotool key --clearmodifiers ctrl+w
        fi
    done
    wait_until "the windows behind are closed" 10 -- bash -c "! search_windows --onlyvisible --name '^(Settings|Desktop Board)'"

    open_behind main
    show_panel
    xdotool type --delay 20 "kept draft under the lock"
    hold_write_lock
    xdotool key --clearmodifiers ctrl+Return
    wait_until "the save fails under the lock" 20 -- grep -q "Quick Entry failed" "$log"
    expect_panel_kept "a save failing under the lock"
    release_write_lock
    expect "no cancelled draft is stored" "select count(*) from entry where content like 'kept draft%'" "0"
    check_after_quit=1
}

part_asked() {
    # Ctrl+, with Settings open behind the main window.
    open_behind settings
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_until "the main window has the keyboard over Settings" 10 -- is_active "$window"
    show_panel
    xdotool key --clearmodifiers ctrl+comma
    expect_in_front "Settings, open already, asked for with Ctrl+," "$behind"
    xdotool key --clearmodifiers ctrl+w
    wait_until "Ctrl+W closes Settings" 10 -- bash -c '! search_windows --onlyvisible --name "^Settings$"'
    expect_panel_back "Settings asked for with Ctrl+,"
    xdotool key Escape
    wait_until "Escape cancels the panel" 10 -- panel_hidden

    # A link with the main window open behind the panel, then with it closed.
    open_behind main
    show_panel
    timeout "$(scaled 30)" "$varnik" "varnik://board/inbox" >>"$home/second.log" 2>&1 || fail "the second start did not hand over the link"
    expect_in_front "the main window, open already, asked for with a link" "$window"
    xdotool key --clearmodifiers ctrl+w
    wait_until "Ctrl+W closes the main window" 10 -- bash -c "! xwininfo -id $window | grep -q IsViewable"
    expect_panel_back_alone "the main window closed"
    timeout "$(scaled 30)" "$varnik" "varnik://board/inbox" >>"$home/second.log" 2>&1 || fail "the second start did not hand over the link"
    wait_until "the link opens the main window" 10 -- main_window
    window=$(main_window)
    expect_in_front "the main window, not open yet, asked for with a link" "$window"
    xdotool windowfocus --sync "$panel" 2>/dev/null || true
    wait_until "the panel has the keyboard when clicked" 10 -- is_active "$panel"
    xdotool key Escape
    wait_until "Escape cancels the panel" 10 -- panel_hidden
}
# The panel back with the keyboard once the only other window closed.
expect_panel_back_alone() { # description
    wait_until "the panel has the keyboard again after $1" 10 -- is_active "$panel"
    wait_until "the panel is on top again after $1" 10 -- is_on_top "$panel"
    echo "ok: the panel is back on top with the keyboard after $1"
}

# Clicks the tray menu's item whose label starts with `label`, as a desktop panel does over the bus.
tray_click() { # label
    local item layout id
    item=$(sed -n 's/^registered //p' "$home/tray.out" | head -n1)
    layout=$(gdbus call --session --dest "$item" --object-path /MenuBar \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 "[]")
    id=$(grep -oP "\((\d+), \{[^}]*'label': <'\Q$1\E" <<<"$layout" | grep -oP '^\(\K\d+' | head -n1)
    [ -n "$id" ] || fail "the tray menu has no item $1: $layout"
    gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.AboutToShow 0 \
        >/dev/null
    gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event \
        "$id" clicked "<0>" 0 >/dev/null
}
# The window that the tray item opens: sets `asked`.
find_asked() { # label
    case $1 in
    Settings) asked=$(search_windows --onlyvisible --name '^Settings$' | head -n1) ;;
    "Show Desktop Board") asked=$(search_windows --onlyvisible --name '^Desktop Board' | head -n1) ;;
    *) asked=$(main_window) ;;
    esac
    [ -n "$asked" ]
}

part_tray() {
    local label state
    wait_until "the tray item is shown" 20 -- grep -q "^registered " "$home/tray.out"
    for label in Settings "Open Main App" "Show Desktop Board"; do
        for state in open closed; do
            case "$label/$state" in
            Settings/open) open_behind settings ;;
            "Show Desktop Board/open") open_behind desktop ;;
            "Open Main App/closed")
                open_behind main
                xdotool key --clearmodifiers ctrl+w
                wait_until "Ctrl+W closes the main window" 10 -- bash -c "! xwininfo -id $window | grep -q IsViewable"
                ;;
            esac
            if [ "$label/$state" != "Open Main App/closed" ]; then
                # The window asked for, when open, waits behind the main window.
                xdotool windowfocus --sync "$window" 2>/dev/null || true
                wait_until "the main window has the keyboard" 10 -- is_active "$window"
            fi
            show_panel
            tray_click "$label"
            wait_until "the tray's $label shows its window ($state before)" 10 -- find_asked "$label"
            find_asked "$label"
            expect_in_front "the tray's $label, its window $state before" "$asked"
            if [ "$label" = "Open Main App" ]; then
                window=$asked
                xdotool windowfocus --sync "$panel" 2>/dev/null || true
            else
                xdotool key --clearmodifiers ctrl+w
                wait_until "Ctrl+W closes the window of $label" 10 -- bash -c "! xwininfo -id $asked | grep -q IsViewable"
            fi
            wait_until "the panel has the keyboard again" 10 -- is_active "$panel"
            xdotool key Escape
            wait_until "Escape cancels the panel" 10 -- panel_hidden
        done
    done
}

check_after_quit=""
# The tray of a desktop panel, and the application's item in it.
"$tray_host" >"$home/tray.out" 2>&1 &
track $!
wait_until "the stand-in tray watches the bus" 10 -- grep -qx watching "$home/tray.out"
printf '{"showsMenuBarExtra":true}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
start_app
for part in "${parts[@]}"; do
    "part_$part"
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
quit_app
[ -z "$check_after_quit" ] ||
    expect "no cancelled draft is stored when the application quits" \
        "select count(*) from entry where content like 'kept draft%'" "0"
echo "1 passed, 0 failed"
