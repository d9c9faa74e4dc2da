#!/usr/bin/env bash
# Support/tracked_processes.sh stops what a session started and nothing else: a tracked process still running
# is stopped; a tracked pid that now names another process (as when the system gives an ended process's pid
# to a new one) is left alone; an ended process is taken as gone. Needs only bash and /proc.
set -euo pipefail
source "$(dirname "$0")/../Support/tracked_processes.sh"
fail() { echo "FAIL: $1"; exit 1; }
pids=()
others=()
trap 'kill "${others[@]}" 2>/dev/null || true' EXIT

sleep 60 &
started=$!
track "$started"
sleep 60 &
stranger=$!
others+=("$stranger")
# The stranger's pid, recorded with the start time of a process that ran under that pid before it.
pids+=("$stranger:$(($(start_time "$stranger") - 1))")
sleep 0 &
ended=$!
wait "$ended"
track "$ended"

still_running "${pids[0]}" || fail "a tracked process still running is taken as ended"
! still_running "${pids[1]}" || fail "a pid that names another process is taken as the tracked one"
! still_running "${pids[2]}" || fail "an ended process is taken as running"
stop_tracked
for _ in $(seq 50); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$started" 2>/dev/null || fail "the tracked process was not stopped"
kill -0 "$stranger" 2>/dev/null || fail "the process that took a tracked pid was stopped"
echo "ok: only the processes still running as tracked are stopped"
