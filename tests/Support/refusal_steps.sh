# Shared by the end-to-end scripts in which the store refuses a save: a failure that names what the store
# holds, and the application's alerts found by their title. Sourced after desktop_session.sh.

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
# The shown alerts of the application whose title starts with `title`, one window a line.
alerts() { # title
    local id
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1"* ]] && echo "$id"
    done
    return 0
}
alert_shown() { [ -n "$(alerts "$1")" ]; }
alert_gone() { [ -z "$(alerts "$1")" ]; }
# What a failed wait or check prints after its line: every entry the store holds, in order, with its board.
describe_failure() {
    query "select b.name || ': ' || e.content from entry e join board b on b.pk = e.board_pk
           order by b.sort_order, e.sort_order" | sed 's/^/stored: /'
}
