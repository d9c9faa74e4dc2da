# `search_windows ARGS...` is `xdotool search ARGS...` that a window vanishing mid-search does not fail.
# xdotool reads each window's attributes after listing them; a window destroyed in between (a dialog or menu
# that just closed) makes it die of an X error with the status of "nothing found", so a script would take a
# shown window for a missing one, or end under `set -e` without a word. The search is repeated until it runs
# without an X error; it then prints the window ids and ends as xdotool did (1 when nothing matches).
# Scripts search windows only through it (tests/Tools/end_to_end_script_rules.py refuses a bare search).
search_windows() {
    local out status
    for _ in $(seq 50); do
        status=0
        out=$(xdotool search "$@" 2>&1) || status=$?
        if ! grep -q '^X Error' <<<"$out"; then
            grep -E '^[0-9]+$' <<<"$out" || true
            return "$status"
        fi
    done
    echo "search_windows: 'xdotool search $*' failed with an X error 50 times in a row" >&2
    return 2
}
# `dump_window FILE XWD_ARGS...` is `xwd XWD_ARGS... -silent >FILE`, repeated the same way. Even for one
# window, xwd walks every window on the screen to learn their visuals, and one destroyed meanwhile (a menu
# closed by the key just typed) ends it with an X error and half a file. Ends as xwd did once it runs without
# an X error; a window that is gone for good still fails, after 50 tries.
dump_window() {
    local file=$1 err status
    shift
    for _ in $(seq 50); do
        status=0
        err=$(xwd "$@" -silent 2>&1 >"$file") || status=$?
        if ! grep -q '^X Error' <<<"$err"; then
            [ -z "$err" ] || echo "$err" >&2
            return "$status"
        fi
    done
    echo "dump_window: 'xwd $*' failed with an X error 50 times in a row" >&2
    return 2
}
# `bash -c` checks in the scripts use them too.
export -f search_windows dump_window
