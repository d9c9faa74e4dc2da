#!/usr/bin/env bash
# End to end: a key typed right after Return acts as it would a moment later, and Return on a selected entry
# begins its editing and keeps the keys typed right after it. Starts the real application under Xvfb with
# openbox, a private home and its own session bus, and types as a person does, in two rounds: on the machine
# as it is, and while busy loops keep every core busy. Each round:
#   escape  Ctrl+Shift+T, "esc one" and the round's name, then Return and Escape at once and "zz": the todo
#           is stored, Escape closes the composer that Return opened, and "zz" (typed into the board) is
#           stored nowhere;
#   edit    a todo just stored stays selected: Return, x, y, z and Return, 10 ms apart, store "xyztodo19"
#           (its editor opens with the caret at the start), the x included; the same on a text entry just
#           stored, "text19", with Escape (which saves it) after the z: "xyztext19".
# The parts run in this order, or only those named after the binary. Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(escape edit)

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/board_steps.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
busy=()
start_busy() {
    for _ in $(seq 12); do
        sh -c 'while :; do :; done' &
        busy+=($!)
        pids+=($!)
    done
}
# The loops end right after the typing: the keys are queued by then.
stop_busy() {
    [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}"
    busy=()
}
# Stores a new entry (ctrl+shift+t: a todo, ctrl+shift+n: a text) typed into a composer, which stays
# selected, with the board's list holding the keyboard, once Escape has closed the composer that followed.
store_entry() { # keys, content
    keys "$1"
    settle
    xdotool type --delay 20 "$2"
    xdotool key Return
    expect "'$2' is stored" "select count(*) from entry where content = '$2'" "1"
    xdotool key Escape
    settle
}
# Every key typed before this is handled once a todo typed after it is stored.
all_handled() { # marker
    store_entry ctrl+shift+t "$1"
}

part_escape() { # round
    local todo="esc one $1"
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "$todo"
    [ "$1" = busy ] && start_busy
    xdotool key Return Escape
    xdotool type "zz"
    stop_busy
    expect "the todo typed before Return is stored" "select count(*) from entry where content = '$todo'" "1"
    # A composer left open stores "zz" as it closes.
    xdotool key Escape
    settle
    all_handled "after escape $1"
    local stored
    stored=$(query "select count(*) from entry where content like '%zz%'")
    [ "$stored" = 0 ] ||
        fail "Escape right after Return left the next composer open: 'zz' typed after it is stored ($1)"
    echo "ok: Escape right after Return closed the next composer, and 'zz' went to the board ($1)"
}

# Return on the entry just stored (still selected), then x, y, z and the key that ends the editing, 10 ms apart.
edit_entry() { # round, keys of the new entry, its text, key that ends the editing
    store_entry "$2" "$3"
    [ "$1" = busy ] && start_busy
    xdotool key --delay 10 Return x y z "$4"
    stop_busy
    expect "Return on the selected entry '$3' began its editing with the x typed right after it ($1)" \
        "select count(*) from entry where content = 'xyz$3'" "1"
    xdotool key Escape
    settle
}

part_edit() { # round, number
    edit_entry "$1" ctrl+shift+t "todo$2" Return
    edit_entry "$1" ctrl+shift+n "text$2" Escape
}

start_app
number=19
for round in idle busy; do
    for part in "${parts[@]}"; do
        "part_$part" "$round" "$number"
    done
    number=$((number + 10))
done
quit_app
echo "1 passed, 0 failed"
