# X tools that read every window on the screen die of an X error when one of those windows is destroyed while
# they read it (a dialog or menu that just closed, maybe by the key just typed). `xdotool search` then ends
# with the status of "nothing found", so a script would take a shown window for a missing one; `xwd` (which
# walks every window to learn their visuals, even when dumping one) leaves half a file; either ends a
# `set -e` script without a word. Scripts run them only through the helpers here, which repeat such a run
# (tests/Tools/end_to_end_script_rules.py refuses a bare search or dump).

# `retry_x_error FILE COMMAND...` runs COMMAND, its output into FILE, until it ends without an X error (at most
# 50 times), and ends as it did; other messages pass through to stderr.
retry_x_error() {
    local file=$1 err status
    shift
    for _ in $(seq 50); do
        status=0
        err=$("$@" 2>&1 >"$file") || status=$?
        if ! grep -q '^X Error' <<<"$err"; then
            [ -z "$err" ] || echo "$err" >&2
            return "$status"
        fi
    done
    echo "'$*' failed with an X error 50 times in a row" >&2
    return 2
}
# `search_windows ARGS...` is `xdotool search ARGS...`: prints the window ids, ends 1 when nothing matches.
search_windows() {
    local out status=0
    out=$(mktemp)
    retry_x_error "$out" xdotool search "$@" || status=$?
    grep -E '^[0-9]+$' "$out" || true
    rm -f "$out"
    return "$status"
}
# `dump_window FILE XWD_ARGS...` is `xwd XWD_ARGS... -silent >FILE`; a window gone for good still fails.
dump_window() {
    local file=$1
    shift
    retry_x_error "$file" xwd "$@" -silent
}
# `bash -c` checks in the scripts use them too.
export -f retry_x_error search_windows dump_window
