#!/usr/bin/env bash
# End to end: the real application started on a store it can read but not write. First with a named pipe
# where the store's write-ahead log belongs, then on a full disk (a small tmpfs holding the data folder,
# filled up). Each time the main window shows the boards and entries as a writable start drew them (not
# "Data unavailable"), a new todo is refused with the alert whose message is the sentence of the cause
# (measured against `text-advance`, which measures in the application's font), and nothing in the store's
# folder is created, written or removed, the pipe included. The tmpfs is mounted in a mount namespace of
# this run (as root, or as the mapped root of a user namespace), so it goes with the run. Needs Xvfb,
# xdotool, xwd, sqlite3, python3 and unshare: without them it fails, never skips.
set -euo pipefail
varnik=$1
advance=$2

if [ -z "${VARNIK_E2E_OWN_MOUNTS:-}" ]; then
    export VARNIK_E2E_OWN_MOUNTS=1
    command -v unshare >/dev/null || { echo "FAIL: unshare is missing"; exit 1; }
    if [ "$(id -u)" = 0 ]; then
        exec unshare --mount --propagation private bash "$0" "$@"
    fi
    exec unshare --user --map-root-user --mount --propagation private bash "$0" "$@"
fi

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/board_steps.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
mkdir -p "$XDG_DATA_HOME"
mount -t tmpfs -o size=8m,mode=0700 tmpfs "$XDG_DATA_HOME" || fail "a tmpfs could not be mounted for the data"
# The application must be gone before the data's file system goes, and that before the home is removed.
trap 'stop_tracked; sleep 0.2; umount -l "$XDG_DATA_HOME" 2>/dev/null || true; cleanup' EXIT
folder=$(dirname "$store")

# What is in the store's folder: each entry's kind, size and link target, and the bytes of each regular file.
folder_print() {
    (cd "$folder" && find . -mindepth 1 -printf '%p %y %s %l\n' | sort &&
        find . -mindepth 1 -type f -exec sha256sum {} + | sort)
}
# The text lines of the sidebar and of the board in a grab: how many, and how wide each is.
drawn() { # grab name
    echo "sidebar $(region_lines "$1" $((X + 10)) $((Y + 40)) 200 400)"
    region_extents "$1" "$((X + board[0]))" "$((Y + board[1]))" "${board[2]}" "${board[3]}" |
        awk '{ print "board line", $2 - $1 + 1 }'
}
region_extents() { python3 "$support_dir/screen.py" extents "$home/$1.xwd" "${@:2}"; }
same_drawing() { # reference file, current file
    python3 - "$1" "$2" <<'EOF'
import sys
a, b = (open(p).read().split("\n") for p in sys.argv[1:3])
if len(a) != len(b):
    sys.exit(1)
for x, y in zip(a, b):
    if x.startswith("board line") and y.startswith("board line"):
        if abs(int(x.split()[-1]) - int(y.split()[-1])) > 3:
            sys.exit(1)
    elif x != y:
        sys.exit(1)
EOF
}
find_alert() {
    local id
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ ^Unable\ to\ Create\ Entry ]] || continue
        echo "$id"
        return 0
    done
    return 1
}
alert_shown() { find_alert >/dev/null; }
alert_gone() { ! find_alert >/dev/null; }

# Started on the store as it is now: the window must show what the writable start showed, and the start log
# that it opened the store read-only.
start_on_unwritable_store() { # part
    local from
    from=$(($(wc -l <"$log") + 1))
    start_app
    settle
    grab "$1"
    drawn "$1" >"$home/$1.drawn"
    tail -n +"$from" "$log" >"$home/$1.log"
    grep -q "Unable to initialize persistence" "$home/$1.log" &&
        fail "$1: the start says \"Unable to initialize persistence\""
    grep -q "Opened the store read-only" "$home/$1.log" || fail "$1: the store was not opened read-only"
    same_drawing "$home/writable.drawn" "$home/$1.drawn" ||
        fail "$1: the window does not show the boards and entries as before: $(tr '\n' ' ' <"$home/$1.drawn") instead of $(tr '\n' ' ' <"$home/writable.drawn")"
    echo "ok: $1: the boards and entries show"
}

# A new todo is refused with the alert "Unable to Create Entry" whose message is `sentence`; the draft is then
# discarded (Discard Changes is two Tabs from OK, past Copy Text).
save_is_refused_with() { # part, sentence
    local id symbol column shot="$1-alert" lines=0 ink=0 left right
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "not saved"
    xdotool key Return
    wait_until "$1: the alert \"Unable to Create Entry\" opens" 20 -- alert_shown
    find_alert >"$home/alert.id"
    id=$(cat "$home/alert.id")
    wait_window_still "the alert" "$id"
    dump_window "$home/$shot.xwd" -id "$id"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$shot.xwd" "$VARNIK_E2E_SHOTS/$shot.png"
    fi
    window_geometry "$id"
    symbol=$(python3 "$support_dir/screen.py" tinted "$home/$shot.xwd" 0 0 100 60)
    column=$((symbol + 3))
    region_extents "$shot" "$column" 0 $((WIDTH - column)) $((HEIGHT - 50)) >"$home/$shot.lines"
    mapfile -t measured < <("$advance" "$2")
    while read -r left right; do
        ink=$((ink + right - left + 1))
        lines=$((lines + 1))
    done < <(tail -n +2 "$home/$shot.lines")
    [ "$lines" -ge 1 ] || fail "$1: the alert shows no message"
    ink=$((ink + (lines - 1) * measured[1]))
    [ $((ink - measured[0])) -le $((6 + 4 * lines)) ] && [ $((measured[0] - ink)) -le $((6 + 4 * lines)) ] ||
        fail "$1: the alert's message is $ink pixels wide on $lines lines; \"$2\" takes ${measured[0]}"
    echo "ok: $1: the save is refused with \"$2\""
    xdotool key Tab Tab space
    wait_until "$1: Discard Changes closes the alert" 10 -- alert_gone
    focus_main
    settle
}
focus_main() { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true; }

# A writable start draws the Inbox with three todos: the reference for what the later starts must show.
write_store
sqlite3 "$store" "$(long_board_sql "$inbox" 3 0000000000000000000000E2E5)"
entries=$(query "SELECT count(*) FROM entry")
start_app
settle
grab writable
drawn writable >"$home/writable.drawn"
quit_app

# A named pipe as the write-ahead log.
mkfifo -m 600 "$store-wal"
before=$(folder_print)
start_on_unwritable_store piped
save_is_refused_with piped "The data store's files are not usable, so changes cannot be saved."
quit_app
[ "$(folder_print)" = "$before" ] || fail "piped: the store's folder changed: $(diff <(echo "$before") <(folder_print) || true)"
[ -p "$store-wal" ] || fail "piped: the pipe is gone"
echo "ok: piped: nothing of the store changed"
rm "$store-wal"
expect "piped: the refused todo is not stored" "SELECT count(*) FROM entry WHERE content = 'not saved'" "0"

# A full disk: the data's file system filled to its last block.
fallocate -l "$(df --output=avail -B1 "$XDG_DATA_HOME" | tail -n1)" "$XDG_DATA_HOME/filler" 2>/dev/null || true
dd if=/dev/zero of="$XDG_DATA_HOME/filler-rest" bs=4096 >/dev/null 2>&1 || true
[ "$(df --output=avail -B1 "$XDG_DATA_HOME" | tail -n1 | tr -d ' ')" = 0 ] || fail "the data's disk could not be filled"
before=$(folder_print)
start_on_unwritable_store full
save_is_refused_with full "The disk is full. Free some space, then try again."
quit_app
[ "$(folder_print)" = "$before" ] || fail "full: the store's folder changed: $(diff <(echo "$before") <(folder_print) || true)"
echo "ok: full: nothing of the store changed"
rm -f "$XDG_DATA_HOME/filler" "$XDG_DATA_HOME/filler-rest"
expect "full: the refused todo is not stored" "SELECT count(*) FROM entry WHERE content = 'not saved'" "0"
expect "full: every entry is kept" "SELECT count(*) FROM entry" "$entries"
echo "2 passed, 0 failed"
