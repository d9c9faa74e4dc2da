#!/usr/bin/env bash
# End to end: a key typed right after Return acts as it would a moment later, and Return on a selected entry
# begins its editing and keeps the keys typed right after it. Starts the real application under Xvfb with
# openbox, a private home and its own session bus, and types as a person does, first on the Inbox as a fresh
# store has it, then on an Inbox of 44 entries, taller than its view, whose composer stands at its end; each
# in two rounds: on the machine as it is, and while busy loops keep every core busy. Each round:
#   escape   Ctrl+Shift+T, "esc one" and the round's name, then Return and Escape at once and "zz": the todo
#            is stored, Escape closes the composer that Return opened, and "zz" (typed into the board) is
#            stored nowhere;
#   several  Ctrl+Shift+T, then four todos each ended by Return, Escape and "zz", 8 ms apart: the four todos
#            are stored, Escape closes the fifth composer, "zz" is stored nowhere, and a text entry typed
#            after Ctrl+Shift+N right after is stored as a text entry;
#   edit     a todo just stored stays selected: Return, x, y, z and Return, 10 ms apart, store "xyztodo19"
#            (its editor opens with the caret at the start), the x included; the same on a text entry just
#            stored, "text19", with Escape (which saves it) after the z: "xyztext19".
# The parts run in this order, or only those named after the binary. Needs Xvfb, openbox, xdotool and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(escape several edit)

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
        track $!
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

part_escape() { # round, number
    local todo="esc one $1 $2"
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
    all_handled "after escape $1 $2"
    local stored
    stored=$(query "select count(*) from entry where content like '%zz%'")
    [ "$stored" = 0 ] ||
        fail "Escape right after Return left the next composer open: 'zz' typed after it is stored ($1)"
    echo "ok: Escape right after Return closed the next composer, and 'zz' went to the board ($1 $2)"
}

# Four todos typed with no pause, each ended by Return, then Escape and "zz": named after the round's number
# with the letters m, k, p and q, which nothing else types.
part_several() { # round, number
    local letter todos=()
    keys ctrl+shift+t
    settle
    [ "$1" = busy ] && start_busy
    local typed=()
    for letter in m k p q; do
        typed+=("$letter" $(sed 's/./& /g' <<<"$2") Return)
        todos+=("$letter$2")
    done
    xdotool key --delay 8 "${typed[@]}" Escape z z
    stop_busy
    for todo in "${todos[@]}"; do
        expect "the todo '$todo' typed before its Return is stored ($1)" \
            "select count(*) from entry where content = '$todo' and type_raw_value = 'todo'" "1"
    done
    # A composer left open stores what it holds as it closes.
    xdotool key Escape
    settle
    local text="text after several $2"
    store_entry ctrl+shift+n "$text"
    expect "Escape after several Returns closed the composer: the text typed after Ctrl+Shift+N is a text entry ($1)" \
        "select type_raw_value from entry where content = '$text'" "text"
    local stored
    stored=$(query "select count(*) from entry where content in ('z', 'zz')")
    [ "$stored" = 0 ] ||
        fail "Escape after several Returns left a composer open: 'zz' typed after it is stored ($1)"
    echo "ok: several todos typed with no pause are stored, and Escape after them closed the composer ($1 $2)"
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

# Every part in both rounds, on the Inbox as it stands.
run_rounds() {
    start_app
    local round part
    for round in idle busy; do
        for part in "${parts[@]}"; do
            "part_$part" "$round" "$number"
        done
        number=$((number + 10))
    done
    quit_app
}

number=19
write_store
run_rounds
{
    echo "BEGIN;"
    long_board_sql "$inbox" 44 4B0E0000000040008000000000
    echo "COMMIT;"
} | sqlite3 -cmd ".timeout 5000" "$store" || fail "the store was not filled"
expect "the Inbox holds 44 entries of its own" "select count(*) from entry where content like 'Entry % on the Inbox'" "44"
run_rounds
echo "1 passed, 0 failed"
