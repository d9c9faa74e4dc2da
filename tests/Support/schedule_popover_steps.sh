# Shared by the end-to-end scripts that open a todo's schedule popover. Sourced after desktop_session.sh,
# once `start_app` has set `app` and `window`.

# Waits for the popover (a visible window of the application other than the main one) and its drawing to
# settle; sets `popup` and its place on the screen, PX, PY, PW and PH.
wait_for_popover() {
    popup=""
    for _ in $(seq "$(tries 10)"); do
        popup=$(search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n1 || true)
        [ -n "$popup" ] && break
        sleep 0.1
    done
    [ -n "$popup" ] || { echo "FAIL: the schedule popover did not appear"; cat "$log"; exit 1; }
    wait_window_still "the schedule popover" "$popup"
    # The main window's place stays in X and Y.
    local main_x=$X main_y=$Y
    window_geometry "$popup"
    PX=$X PY=$Y PW=$WIDTH PH=$HEIGHT X=$main_x Y=$main_y
}
popover_shown() { search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -qvx "$window"; }
popover_gone() { ! popover_shown; }

# A todo of its own for the scripts' checks; `todo` selects it in the store.
todo="content = 'Call the plumber'"
# Adds that todo to the board shown with the todo composer (Ctrl+Shift+T) and leaves the composer.
add_todo() {
    after_change "Ctrl+Shift+T opens the todo composer" 230 40 760 400 -- xdotool key --clearmodifiers ctrl+shift+t
    xdotool type --delay 20 "Call the plumber"
    xdotool key Return
    expect "the todo is stored" "select count(*) from entry where $todo and type_raw_value = 'todo'" "1"
    xdotool key Escape
}
# Clicks the schedule button at the first row's trailing end (the window is 1000 x 700 at the screen's
# corner) once the board has settled, and waits for the popover.
open_schedule() {
    wait_still "the board" 230 40 760 400
    xdotool mousemove --sync $((X + 957)) $((Y + 162)) click 1
    wait_for_popover
}
