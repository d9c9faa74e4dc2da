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

# A property the window manager or the application sets (a root window list, a window's state or name) may
# not be there yet when a script reads it, or may be gone for a moment while the window manager starts or a
# window is mapped again: xprop then prints "NAME:  not found." with a status of 0, and a script that parses
# its output takes those words for the value (or, under `set -u`, for a variable's name). Scripts read such
# properties only through the two helpers below (tests/Tools/end_to_end_script_rules.py refuses a bare xprop).
#
# `window_property VARIABLE WINDOW PROPERTY [SECONDS]` sets VARIABLE to the value of PROPERTY on WINDOW (an id,
# or "root"): xprop's text after the name, its type and "=" or ":", lines joined, a window list without its
# "window id #" ("0x400003, 0x600003"); and VARIABLE_type, when the caller has that variable, to its type. It waits up to SECONDS (10 by default) for the property to be set,
# then fails the run saying which property of which window was missing.
window_property() { # variable, window, property, [seconds]
    # A session's waits allow more on a slow machine (desktop_session.sh's slowness_percent).
    local _wp_seconds=${4:-10} _wp_status=0 _wp_try
    for ((_wp_try = 1; _wp_try == 1 || _wp_try <= _wp_seconds * ${slowness_percent:-100} / 10; _wp_try++)); do
        _wp_status=0
        read_window_property "$@" || _wp_status=$?
        [ "$_wp_status" -eq 0 ] && return 0
        sleep 0.1
    done
    local _wp_window="window $2"
    [ "$2" = root ] && _wp_window="the root window"
    # On stderr: the caller's output may go to a file.
    if [ "$_wp_status" -eq 2 ]; then
        echo "FAIL: waited $_wp_seconds s for $3 on $_wp_window, which was missing (${!1})" >&2
    else
        echo "FAIL: could not read $3 of $_wp_window for $_wp_seconds s: ${!1}" >&2
    fi
    exit 1
}
# `window_property_once VARIABLE WINDOW PROPERTY` looks once, for a property whose absence is the answer (a
# window that is not a dialog has no WM_TRANSIENT_FOR): VARIABLE is empty when it is not set. Ends 1, never
# failing the run, when the window could not be read (it is gone).
window_property_once() { # variable, window, property
    local _wp_status=0
    read_window_property "$@" || _wp_status=$?
    [ "$_wp_status" -eq 2 ] && printf -v "$1" '%s' ""
    [ "$_wp_status" -ne 1 ]
}
# Reads PROPERTY of WINDOW into VARIABLE, and its type (STRING, UTF8_STRING, ATOM...) into VARIABLE_type
# when the caller has that variable: ends 0 when set, 2 when not set, 1 when xprop failed (VARIABLE then holds
# what it said).
# Its own names begin with _wp_, so that none hides the caller's VARIABLE.
read_window_property() { # variable, window, property
    local _wp_out _wp_status=0
    local _wp_where=(-id "$2")
    [ "$2" = root ] && _wp_where=(-root)
    _wp_out=$(xprop "${_wp_where[@]}" "$3" 2>&1) || _wp_status=$?
    if [ "$_wp_status" -ne 0 ]; then
        printf -v "$1" '%s' "$_wp_out"
        return 1
    fi
    if [[ $_wp_out != "$3("* ]]; then
        printf -v "$1" '%s' "$_wp_out"
        return 2
    fi
    local _wp_type=${_wp_out#"$3("}
    declare -p "$1_type" >/dev/null 2>&1 && printf -v "$1_type" '%s' "${_wp_type%%)*}"
    _wp_out=${_wp_out#*)}
    _wp_out=${_wp_out#:}
    _wp_out=${_wp_out#\ =}
    printf -v "$1" '%s' "$(tr -s '\t\n' '  ' <<<"$_wp_out" | sed 's/^ *//; s/^window id #//; s/^ *//; s/ *$//')"
}
# `bash -c` checks in the scripts use them too.
export -f retry_x_error search_windows dump_window window_property window_property_once read_window_property
