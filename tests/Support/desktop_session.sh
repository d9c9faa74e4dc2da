# Shared by the end-to-end scripts: a private home, an Xvfb display with the openbox window manager (its default
# configuration, as a person has it) and a session bus of their own, removed on exit, and store checks. Source it after setting `varnik`; it fails, never skips, when a tool is missing.

source "$(dirname "${BASH_SOURCE[0]}")/window_search.sh"
source "$(dirname "${BASH_SOURCE[0]}")/tracked_processes.sh"

for tool in Xvfb openbox xdotool dbus-daemon sqlite3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/bootstrap)"; exit 1; }
done

# xdotool as Debian bookworm ships it (3.20160805) ends `mousemove --sync X Y` once the pointer has left the
# place it stood, and waits 15 s for that when the pointer already stands at X Y (the same point twice, a
# pointer sent away again); then it goes on as if it had moved. Such a move is made without waiting, as
# there is nothing to wait for; every other command runs as given.
xdotool() {
    if [ "$#" -ge 4 ] && [ "$1" = mousemove ] && [ "$2" = --sync ] && pointer_at "$3" "$4"; then
        set -- mousemove "${@:3}"
    fi
    command xdotool "$@"
}
pointer_at() { # x, y
    local at
    at=$(command xdotool getmouselocation 2>/dev/null) && [[ $at == "x:$1 y:$2 "* ]]
}

home=$(mktemp -d)
log=$home/varnik.log
pids=()
# On a failed run, says whether the X server or the window manager had ended, with the end of their logs.
describe_session_end() {
    local name entry
    for name in xvfb openbox; do
        entry=${name}_entry
        [ -n "${!entry:-}" ] && ! still_running "${!entry}" || continue
        echo "The session's $name had ended before the run did. The end of its log:"
        tail -n 20 "$home/$name.log" 2>/dev/null || true
    done
}
cleanup() {
    [ $? = 0 ] || describe_session_end
    [ -z "${watchdog:-}" ] || kill "$watchdog" 2>/dev/null || true
    stop_tracked
    # The next session starts only once these are gone.
    local entry
    for entry in "${pids[@]}"; do
        for _ in $(seq 50); do still_running "$entry" || break; sleep 0.1; done
    done
    rm -rf "$home"
}
trap cleanup EXIT
# The watchdog below ends a run with SIGTERM: the session still closes what it started.
trap 'exit 143' TERM
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/varnik" && chmod 700 "$XDG_RUNTIME_DIR"
printf '{"showsMenuBarExtra":false}\n' >"$XDG_CONFIG_HOME/varnik/preferences.json"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# How slow the machine is now, as a percentage of a quiet one: how long the application took to show its
# first window (the slowest start of the run) against `quiet_start_ms`, the time it takes on a quiet 8-core
# machine, kept between 100 and `slowest_percent`. Every wait below allows its seconds times this share, so a
# busy machine makes a slow run, not a failed one; the bound keeps a real fault from waiting for ever.
quiet_start_ms=${VARNIK_E2E_QUIET_START_MS:-500}
slowest_percent=1000
slowness_percent=100
# Sets `now_ms` to the milliseconds since the epoch (no process started: it runs in every poll).
clock_ms() {
    local t=${EPOCHREALTIME//[!0-9]/}
    now_ms=$((10#${t:0:-3}))
}
# Takes the application's start, from `started_ms` (clock_ms before it was launched) until now, into the
# machine's slowness.
note_start() { # started_ms
    clock_ms
    local percent=$(((now_ms - $1) * 100 / quiet_start_ms))
    [ "$percent" -le "$slowest_percent" ] || percent=$slowest_percent
    [ "$percent" -le "$slowness_percent" ] || slowness_percent=$percent
    echo "the application showed its window after $((now_ms - $1)) ms: waits allow ${slowness_percent}% of their seconds"
    echo "  $((now_ms - $1)) ms (on a quiet machine: $quiet_start_ms ms)" >>"$home/starts"
}
# Sets `deadline_ms` to `seconds` (whole or with a fraction) from now, as this machine runs.
deadline_in() { # seconds
    local whole=${1%%.*} fraction=0
    [[ $1 == *.* ]] && fraction=${1#*.}
    fraction=${fraction}000
    clock_ms
    deadline_ms=$((now_ms + (10#${whole:-0} * 1000 + 10#${fraction:0:3}) * slowness_percent / 100))
}
# Whether the deadline set by deadline_in has passed.
past_deadline() { clock_ms && [ "$now_ms" -ge "$deadline_ms" ]; }
# The whole seconds `seconds` make on this machine, for a command's own time limit.
scaled() { # seconds
    local deadline_ms now_ms
    deadline_in "$1"
    clock_ms
    echo $(((deadline_ms - now_ms + 999) / 1000))
}
# The seconds a wait of `seconds` allows on this machine, for messages.
allowed() { echo "$(scaled "$1") s (${1} s on a quiet machine)"; }
# What the run waits for now: the watchdog names it when the test's deadline comes near.
waiting_for() { printf '%s\n' "$1" >"$home/step"; }
waiting_for "the session to start"

# Polls `command...` every 0.1 s until it succeeds, for at most `seconds` (as this machine runs, see above);
# fails the run with `description` otherwise. End-to-end scripts wait for the state they need this way, never
# by fixed sleeps.
wait_until() { # description, seconds, --, command...
    local description=$1 seconds=$2 deadline_ms
    shift 3
    waiting_for "$description"
    deadline_in "$seconds"
    until "$@" >/dev/null 2>&1; do
        past_deadline && wait_failed "$description" "$seconds"
        sleep 0.1
    done
}
# Fails the run after a wait that ran out, with what the screen and the application showed.
wait_failed() { # description, seconds
    echo "FAIL: waited $(allowed "$2") for: $1"
    describe_windows
    # VARNIK_E2E_FAILURE_SHOTS=DIR keeps the screen the wait ended on, and nothing else, as DIR/SCRIPT.png.
    if [ -n "${VARNIK_E2E_FAILURE_SHOTS:-}" ]; then
        { dump_window "$home/failed_wait.xwd" -root && mkdir -p "$VARNIK_E2E_FAILURE_SHOTS" &&
            python3 "$support_dir/screen.py" png "$home/failed_wait.xwd" \
                "$VARNIK_E2E_FAILURE_SHOTS/$(basename "$0" .sh).png"; } || true
    fi
    # A script may say more of what it waited on (what the store holds instead).
    if declare -F describe_failure >/dev/null; then describe_failure || true; fi
    [ -f "$log" ] && cat "$log"
    exit 1
}
# `tries SECONDS` is how many polls 0.1 s apart make SECONDS on this machine, for a script's own loop that
# waits for a state: `for _ in $(seq "$(tries 10)"); do ...; sleep 0.1; done`.
tries() { # seconds
    local deadline_ms now_ms
    deadline_in "$1"
    clock_ms
    echo $(((deadline_ms - now_ms) / 100 + 1))
}

# Xvfb picks a free display itself and writes its number once it accepts connections, so two sessions never
# race for one display, nor does one connect to a server that is still shutting down. -noreset: an X server
# resets itself when its last client leaves, and the check below is the only client before openbox, which
# then connects while the server resets (once, under load, openbox could not open the display).
# A script may ask for another screen size by setting `session_screen` (WIDTHxHEIGHT) before sourcing this.
Xvfb -displayfd 3 -screen 0 "${session_screen:-1280x800}x24" -nolisten tcp -noreset 3>"$home/display" >"$home/xvfb.log" 2>&1 &
track $!
xvfb_entry=${pids[-1]}
# Before the application's first start the machine's slowness is unknown: 10 s as the slowest machine runs.
for _ in $(seq $((100 * slowest_percent / 100))); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "FAIL: Xvfb did not start"; cat "$home/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$home/display")"
xdotool getmouselocation >/dev/null 2>&1 || { echo "FAIL: Xvfb did not accept a connection"; exit 1; }
# A real window manager: frames, focus and the keys it binds by default, as on a person's desktop.
openbox --sm-disable >"$home/openbox.log" 2>&1 &
track $!
openbox_entry=${pids[-1]}
# openbox marks the root window as managed before it sets its lists there: a script may read them at once.
window_property wm_check root _NET_SUPPORTING_WM_CHECK
window_property wm_stacking root _NET_CLIENT_LIST_STACKING
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile | tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS=${bus%% *}
track "$(echo "$bus" | awk '{print $2}')"

store=$XDG_DATA_HOME/org.varnik.shared/Store/Primary.store
query() { sqlite3 -readonly "$store" "$1"; }
expect() { # description, query, expected
    local got="" deadline_ms
    waiting_for "$1"
    deadline_in 5
    until got=$(query "$2" 2>/dev/null || true) && [ "$got" = "$3" ]; do
        past_deadline && break
        sleep 0.1
    done
    [ "$got" = "$3" ] && { echo "ok: $1"; return 0; }
    echo "FAIL: $1: expected '$3', got '$got' (for $(allowed 5))"
    describe_windows
    if declare -F describe_failure >/dev/null; then describe_failure || true; fi
    cat "$log"
    exit 1
}

# Starts the application (`$varnik`) with its main window at 1000 x 700 in the screen's corner, focused; sets
# `app`, `window` and the window's X and Y. With --as-placed the window keeps the frame it opened with.
start_app() {
    local started_ms now_ms
    clock_ms
    started_ms=$now_ms
    QT_LOGGING_RULES="varnik.*.info=true" "$varnik" >>"$log" 2>&1 &
    app=$!
    track "$app"
    wait_main_window "$started_ms"
    if [ "${1:-}" != --as-placed ]; then
        xdotool windowmove --sync "$window" 0 0 2>/dev/null || true
        xdotool windowsize --sync "$window" 1000 700 2>/dev/null || true
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    window_geometry "$window"
    wait_still "the main window after it opened" 0 0 "$WIDTH" "$HEIGHT"
}
# Waits for the main window of the application just started (`app`), sets `window` to it, and takes how long
# it took into the machine's slowness. The slowest starts take half a minute on a busy machine, before the
# slowness is known: the first start is allowed as long as the slowest machine's steps.
wait_main_window() { # started_ms (clock_ms before the application was launched)
    local deadline_ms
    window=""
    waiting_for "the main window appears"
    deadline_in $((30 * slowest_percent / slowness_percent))
    until window=$(main_window) && [ -n "$window" ]; do
        past_deadline && { echo "FAIL: the main window did not appear"; cat "$log"; exit 1; }
        sleep 0.1
    done
    note_start "$1"
}
# Prints the main window of the running application (`$app`): a shown window of its own that is neither one
# of its other windows nor a dialog. It is named after the pane it shows, so no fixed name finds it.
main_window() {
    local id name transient
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [[ $name =~ ^(Settings|Desktop\ Board|Quick\ Entry)(\ —\ Varnik)?$ ]] && continue
        window_property_once transient "$id" WM_TRANSIENT_FOR || continue
        [ -n "$transient" ] && continue
        echo "$id"
        return 0
    done
    return 1
}
# Sets X, Y, WIDTH and HEIGHT to a window's place on the screen. Under a reparenting window manager xdotool's
# own geometry is relative to the frame, so the absolute place comes from xwininfo.
window_geometry() {
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    WIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    HEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$info")
}
# Sets FRAME to a window's place with the frame the window manager draws around it (_NET_FRAME_EXTENTS), as
# "left top right bottom" on the screen.
window_frame() { # window
    # X, Y, WIDTH and HEIGHT of this window only: a script's own stay as they were.
    local extents l r t b X Y WIDTH HEIGHT
    window_geometry "$1"
    window_property extents "$1" _NET_FRAME_EXTENTS
    read -r l r t b <<<"${extents//,/}"
    FRAME="$((X - l)) $((Y - t)) $((X + WIDTH + r)) $((Y + HEIGHT + b))"
}
# Whether a window with its frame lies wholly on a screen of `screen_width` x `screen_height`; sets FRAME.
frame_is_on_screen() { # window
    local left top right bottom
    window_frame "$1"
    read -r left top right bottom <<<"$FRAME"
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$screen_width" ] && [ "$bottom" -le "$screen_height" ]
}
# Whether the window manager has the window in WM_STATE `state` (Normal, Iconic), which it sets as
# "window state: Normal icon window: 0x0".
has_state() { # window, state
    local state
    window_property state "$1" WM_STATE
    [[ $state == "window state: $2" || $state == "window state: $2 "* ]]
}
# Whether the window manager has the window in `state` (_NET_WM_STATE_MAXIMIZED_VERT and the like).
has_wm_state() { # window, state...
    local states wanted
    window_property states "$1" _NET_WM_STATE
    for wanted in "${@:2}"; do
        [[ ", $states, " == *", $wanted, "* ]] || return 1
    done
}
# The shown windows of the session, menus included, one identifier a line.
visible_windows() { search_windows --onlyvisible --classname . 2>/dev/null | sort; }
# Waits for a window that was not among `before` (a list of visible windows) and prints it.
new_window() { # before, [tries of 0.1 s]
    local found="" deadline_ms
    deadline_in "$(((${2:-50}) / 10)).$(((${2:-50}) % 10))"
    while true; do
        found=$(comm -13 <(echo "$1") <(visible_windows) | head -n1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        past_deadline && return 1
        sleep 0.1
    done
}
has_ended() { ! kill -0 "$1" 2>/dev/null; }
# The shown Desktop Board window, if any.
shown_desktop_board() { search_windows --onlyvisible --name '^Desktop Board' 2>/dev/null | head -n1; }
# Runs `command...` (a click on a menu's button, the key of a menu) and waits until the menu it opens shows,
# so that the keys sent next go to the menu.
opens_menu() { # description, --, command...
    local description=$1 before
    shift 2
    before=$(visible_windows)
    "$@"
    wait_until "$description" 10 -- new_window "$before" 1
}
# Opens the Desktop Board from the main window's Window menu, as a person does; sets `desk` to its window.
open_desktop_board() {
    local before
    before=$(search_windows --onlyvisible --classname . 2>/dev/null | wc -l)
    xdotool key --clearmodifiers alt+w
    wait_until "the Window menu opens" 10 -- \
        bash -c "[ \$(search_windows --onlyvisible --classname . 2>/dev/null | wc -l) -gt $before ]"
    xdotool key Down Return
    wait_until "the Desktop Board opens" 10 -- shown_desktop_board
    desk=$(shown_desktop_board)
}
# Prints every shown window (id, name, place) and which has the keyboard: what a failed check saw on the screen.
describe_windows() {
    local id active
    active=$(xdotool getactivewindow 2>/dev/null || echo none)
    echo "shown windows (the active one is $active):"
    for id in $(search_windows --onlyvisible --classname . 2>/dev/null); do
        echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)' $(xwininfo -id "$id" 2>/dev/null |
            awk '/-geometry/ {print $2}')"
    done
}
# Another process (sqlite3) takes the store's write lock and holds it until `release_write_lock`.
hold_write_lock() {
    mkfifo "$home/lock.in"
    sqlite3 "$store" <"$home/lock.in" >"$home/lock.out" 2>&1 &
    lock_holder=$!
    track "$lock_holder"
    exec 4>"$home/lock.in"
    printf 'BEGIN EXCLUSIVE;\nSELECT '"'"'locked'"'"';\n' >&4
    wait_until "the other process holds the write lock" 10 -- grep -qx locked "$home/lock.out"
}
release_write_lock() {
    printf 'ROLLBACK;\n.quit\n' >&4
    exec 4>&-
    wait_until "the other process releases the lock" 10 -- has_ended "$lock_holder"
    rm -f "$home/lock.in"
}
# Asks the running application for Quick Entry from a second start (`varnik --quick-entry`, which hands it over
# and exits), waits for the panel and focuses it; sets `panel` to its window.
open_quick_entry() {
    waiting_for "the second start hands over --quick-entry"
    timeout "$(scaled 30)" "$varnik" --quick-entry >"$home/second.log" 2>&1 ||
        { echo "FAIL: the second start did not hand over --quick-entry"; cat "$home/second.log"; exit 1; }
    panel=""
    wait_until "the Quick Entry panel appears" 15 -- shown_quick_entry_panel
    shown_quick_entry_panel
    xdotool windowfocus --sync "$panel" 2>/dev/null || true
    wait_window_still "the Quick Entry panel" "$panel"
}
# Sets `panel` to the shown Quick Entry panel; ends 1 when there is none.
shown_quick_entry_panel() {
    panel=$(search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1 || true)
    [ -n "$panel" ]
}
quit_app() {
    xdotool key --clearmodifiers ctrl+q
    wait_until "Ctrl+Q quits" 30 -- has_ended "$app"
}

# Screen checks. `grab NAME` writes the whole screen to $home/NAME.xwd (and, with VARNIK_E2E_SHOTS=DIR set,
# a PNG into DIR for a person to look at); the others read a region of such a grab through screen.py.
support_dir=$(dirname "${BASH_SOURCE[0]}")
grab() {
    dump_window "$home/$1.xwd" -root
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}
region_colours() { python3 "$support_dir/screen.py" colours "$home/$1.xwd" "${@:2}"; } # NAME X Y W H [MIN_SHARE]
region_contrast() { python3 "$support_dir/screen.py" contrast "$home/$1.xwd" "${@:2}"; } # NAME X Y W H
region_line() { python3 "$support_dir/screen.py" line "$home/$1.xwd" "${@:2}"; } # NAME X Y W H
region_count() { python3 "$support_dir/screen.py" count "$home/$1.xwd" "${@:2}"; } # NAME X Y W H RRGGBB TOL
region_lines() { python3 "$support_dir/screen.py" lines "$home/$1.xwd" "${@:2}"; } # NAME X Y W H [MIN_CONTRAST]
region_bands() { python3 "$support_dir/screen.py" bands "$home/$1.xwd" "${@:2}"; } # NAME X Y W H [MIN_CONTRAST]
region_band() { python3 "$support_dir/screen.py" band "$home/$1.xwd" "${@:2}"; }   # NAME X Y W H
region_hash() { python3 "$support_dir/screen.py" hash "$home/$1.xwd" "${@:2}"; }           # NAME X Y W H
region_lead() { python3 "$support_dir/screen.py" lead "$home/$1.xwd" "${@:2}"; }           # NAME X Y W H
region_extents() { python3 "$support_dir/screen.py" extents "$home/$1.xwd" "${@:2}"; }   # NAME X Y W H
# Waits until a screen region (X Y W H, relative to the main window) has stopped changing: two grabs 0.2 s
# apart are the same. For a view that moves or fades before it can be clicked.
wait_still() { # description, X, Y, W, H
    wait_still_at "$1" $((X + $2)) $((Y + $3)) "$4" "$5"
}
# The same for a whole window (a popover, a dialog) by its identifier.
wait_window_still() { # description, window
    local info
    info=$(xwininfo -id "$2")
    wait_still_at "$1" "$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")" \
        "$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")" \
        "$(awk '/^ *Width:/ {print $2}' <<<"$info")" "$(awk '/^ *Height:/ {print $2}' <<<"$info")"
}
wait_still_at() { # description, screen X, screen Y, W, H
    # A blinking caret or a busy indicator differs by a few dozen pixels; a view that still moves or fades
    # differs by far more. The region must hold still over a span that grows with the machine's slowness: on a
    # busy machine the application may not have drawn a move's next frame 0.2 s on.
    local deadline_ms now_ms
    waiting_for "the region settles: $1"
    deadline_in 10
    clock_ms
    python3 "$support_dir/screen.py" still "$2" "$3" "$4" "$5" $((200 * slowness_percent / 100)) \
        $((deadline_ms - now_ms)) && return 0
    echo "FAIL: the region never settled (for $(allowed 10)): $1"
    cat "$log"
    exit 1
}
# A click at a point of the main window (X, Y relative to it; start_app places it at 1000 x 700 in the
# screen's corner); whatever it opens settles. `detail` is the pane right of the sidebar, where the views
# chosen there show.
click_at() {
    xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
    wait_still "the window after a click at $1, $2" 0 0 "$WIDTH" "$HEIGHT"
}
detail=(230 40 760 400)
# Runs `command...`, then waits until a screen region (X Y W H, relative to the main window) differs from
# what it showed before: the sign that the application took the input.
after_change() { # description, X, Y, W, H, --, command...
    local description=$1 rx=$((X + $2)) ry=$((Y + $3)) rw=$4 rh=$5 deadline_ms now_ms
    shift 6
    waiting_for "the screen changes after: $description"
    grab before
    "$@"
    deadline_in 5
    clock_ms
    python3 "$support_dir/screen.py" changed "$home/before.xwd" "$rx" "$ry" "$rw" "$rh" $((deadline_ms - now_ms)) &&
        return 0
    echo "FAIL: nothing changed on the screen after (for $(allowed 5)): $description"
    cat "$log"
    exit 1
}

# ctest ends a test at its TIMEOUT with SIGKILL, which says nothing of where the run stood. The tests
# registered through varnik_desktop_test get VARNIK_E2E_TIMEOUT, their TIMEOUT in seconds: shortly before it
# (a twentieth of it, at least half a minute, counted from the script's own start, as ctest counts), the
# watchdog says what the run was waiting for and ends it, so the session still closes what it started.
if [ -n "${VARNIK_E2E_TIMEOUT:-}" ]; then
    watchdog_margin=$((VARNIK_E2E_TIMEOUT / 20 > 30 ? VARNIK_E2E_TIMEOUT / 20 : 30))
    (
        trap - EXIT
        # Its sleep holds no end of the test's output, which ctest reads until every writer has closed it, and
        # goes with the watchdog when the run ends first.
        sleep $((VARNIK_E2E_TIMEOUT - watchdog_margin - SECONDS > 1 ? VARNIK_E2E_TIMEOUT - watchdog_margin - SECONDS : 1)) \
            >/dev/null 2>&1 &
        sleeper=$!
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        wait "$sleeper"
        echo "FAIL: the test's deadline of $VARNIK_E2E_TIMEOUT s is near, still waiting for: $(cat "$home/step" 2>/dev/null)"
        # Far slower starts than the waits allow for say the machine was too busy, not the application hung.
        echo "the application's starts in this run:"
        cat "$home/starts" 2>/dev/null || echo "  none yet"
        describe_windows 2>/dev/null || true
        kill -TERM $$
    ) &
    watchdog=$!
fi
