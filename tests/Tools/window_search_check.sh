#!/usr/bin/env bash
# search_windows and dump_window (Support/window_search.sh) while windows are created and destroyed every few
# milliseconds: a bare `xdotool search` is seen to die of an X error and miss a window that stays shown all
# along, while search_windows finds that window on every one of 50 searches; a bare `xwd` is seen to die the
# same way, while dump_window writes a whole screen on every one of 50 dumps. Needs Xvfb, xdotool and xwd:
# fails, never skips.
set -euo pipefail
tools=$(dirname "$0")
source "$tools/../Support/window_search.sh"
for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/bootstrap)"; exit 1; }
done
fail() { echo "FAIL: $1"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"

python3 "$tools/window_churn.py" >"$work/churn.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -qx ready "$work/churn.out" && break; sleep 0.1; done
grep -qx ready "$work/churn.out" || { cat "$work/churn.out"; fail "the window churn did not start"; }

# The churn is fast enough to matter: some bare search misses the steady window.
missed=0
for _ in $(seq 500); do
    xdotool search --onlyvisible --name '^steady$' >/dev/null 2>&1 || { missed=1; break; }
done
[ "$missed" = 1 ] || fail "500 bare searches never met a vanishing window: the churn shows nothing"
echo "ok: a bare xdotool search misses a shown window while others are destroyed"

for attempt in $(seq 50); do
    found=$(search_windows --onlyvisible --name '^steady$') || fail "search $attempt: search_windows failed"
    [ "$(wc -l <<<"$found")" = 1 ] || fail "search $attempt: search_windows printed '$found'"
done
echo "ok: search_windows found the shown window on 50 searches"
# Nothing found stays "nothing found".
status=0
search_windows --onlyvisible --name '^nowhere$' >/dev/null || status=$?
[ "$status" = 1 ] || fail "a search that matches nothing ended with status $status, not 1"
echo "ok: a search that matches nothing ends with status 1"

# The same churn ends some bare dump of the screen.
failed=0
for _ in $(seq 500); do
    xwd -root -silent >"$work/bare.xwd" 2>/dev/null || { failed=1; break; }
done
[ "$failed" = 1 ] || fail "500 bare dumps never met a vanishing window: the churn shows nothing"
echo "ok: a bare xwd fails while windows are destroyed"
for attempt in $(seq 50); do
    dump_window "$work/screen.xwd" -root || fail "dump $attempt: dump_window failed"
    size=$(wc -c <"$work/screen.xwd")
    # 640 x 480 pixels of 4 bytes, after the header.
    [ "$size" -gt $((640 * 480 * 4)) ] || fail "dump $attempt: dump_window wrote $size bytes"
done
echo "ok: dump_window wrote the whole screen on 50 dumps"
# A window that is gone for good still fails.
dump_window "$work/gone.xwd" -id 0x7fffff 2>/dev/null && fail "dump_window of a window that does not exist succeeded"
echo "ok: a dump of a window that does not exist fails"
