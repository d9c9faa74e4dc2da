# Shared by the end-to-end scripts through desktop_session.sh: the processes a session started, kept in `pids`
# each as "pid:start time". Once a process has ended, the system may give its pid to any other process (a busy
# machine goes through all pids in minutes), so a pid is only stopped while it still names the process started
# here: never another session's X server or application.
track() { pids+=("$1:$(start_time "$1")"); }
start_time() { # pid: when it started, in clock ticks since boot; nothing once it has ended
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    read -ra fields <<<"${stat##*) }" # the fields after the command's name, which may hold spaces
    echo "${fields[19]}"
}
still_running() { [ -n "${1#*:}" ] && [ "$(start_time "${1%%:*}")" = "${1#*:}" ]; } # a `pids` entry
stop_tracked() {
    local entry
    for entry in "${pids[@]}"; do still_running "$entry" && kill "${entry%%:*}" 2>/dev/null || true; done
}
