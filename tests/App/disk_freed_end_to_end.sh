#!/usr/bin/env bash
# End to end: the real application started on a full disk (a small tmpfs holding the data folder, filled
# up) opens its store for reading only and refuses a new todo with the alert "Unable to Create Entry". Once
# space is freed, while it keeps running, the next todo typed is stored, without a restart, and no alert
# opens. The tmpfs is mounted in a mount namespace of this run (as root, or as the mapped root of a user
# namespace), so it goes with the run. Needs Xvfb, openbox, xdotool, xwd, sqlite3 and unshare: without them
# it fails, never skips.
set -euo pipefail
varnik=$1

if [ -z "${VARNIK_E2E_OWN_MOUNTS:-}" ]; then
    export VARNIK_E2E_OWN_MOUNTS=1
    command -v unshare >/dev/null || { echo "FAIL: unshare is missing"; exit 1; }
    [ "$(id -u)" = 0 ] && exec unshare --mount --propagation private bash "$0" "$@"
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
describe_failure() { query "select content from entry order by sort_order" | sed 's/^/stored: /'; }
mkdir -p "$XDG_DATA_HOME"
mount -t tmpfs -o size=8m,mode=0700 tmpfs "$XDG_DATA_HOME" || fail "a tmpfs could not be mounted for the data"
# The application must be gone before the data's file system goes, and that before the home is removed.
trap 'stop_tracked; sleep 0.2; umount -l "$XDG_DATA_HOME" 2>/dev/null || true; cleanup' EXIT

# The alert of the application that is open now, if any: a shown window of its own other than the main one.
alert_window() {
    search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vxF "$window" | head -n1
}
alert_shown() { [ -n "$(alert_window || true)" ]; }
alert_gone() { [ -n "$(main_window || true)" ] && [ -z "$(alert_window || true)" ]; }
free_space() { df --output=avail -B1 "$XDG_DATA_HOME" | tail -n1 | tr -d ' '; }
add_todo() { # text
    keys ctrl+shift+t
    settle
    xdotool type --delay 20 "$1"
    xdotool key Return
}

write_store
# The data's file system filled to its last block.
fallocate -l "$(free_space)" "$XDG_DATA_HOME/filler" 2>/dev/null || true
dd if=/dev/zero of="$XDG_DATA_HOME/filler-rest" bs=4096 >/dev/null 2>&1 || true
[ "$(free_space)" = 0 ] || fail "the data's disk could not be filled"

start_app
settle
grep -q "Opened the store read-only" "$log" || fail "full: the store was not opened read-only on the full disk"
add_todo "Not while full"
wait_until "full: the alert \"Unable to Create Entry\" opens" 20 -- alert_shown
[[ $(xdotool getwindowname "$(alert_window)" 2>/dev/null) =~ ^Unable\ to\ Create\ Entry ]] ||
    fail "full: the alert is not \"Unable to Create Entry\""
echo "ok: full: the todo is refused with an alert"
# Discard Changes is two Tabs from OK, past Copy Text.
xdotool key Tab Tab space
wait_until "full: Discard Changes closes the alert" 10 -- alert_gone
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
settle
expect "full: the refused todo is not stored" "select count(*) from entry where content = 'Not while full'" "0"

rm -f "$XDG_DATA_HOME/filler" "$XDG_DATA_HOME/filler-rest"
add_todo "Once space is free"
expect "freed: once space is freed the next todo is stored" \
    "select count(*) from entry where content = 'Once space is free'" "1"
alert_gone || fail "freed: an alert opened although the todo was stored"
grep -q "Reopened the store for writing" "$log" || fail "freed: the log does not say the store was reopened for writing"
echo "ok: freed: the store was reopened for writing"
quit_app
echo "1 passed, 0 failed"
