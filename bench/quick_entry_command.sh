#!/usr/bin/env bash
# Runs bench_quick_entry_command in a private desktop session (Xvfb, openbox, its own session bus and home),
# with Varnik started and its main window closed, as a person has it when pressing the shortcut.
# Usage: bench/quick_entry_command.sh BUILD_DIR [benchmark options]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
varnik=$build/src/varnik
[ -x "$varnik" ] || varnik=$(find "$build" -name varnik -type f -perm -u+x | head -n1)
source "$(dirname "$0")/../tests/Support/desktop_session.sh"
start_app
xdotool key --clearmodifiers ctrl+w
wait_until "the main window closes" 10 -- bash -c "! xdotool search --onlyvisible --name '^Varnik\$'"
VARNIK_BINARY=$varnik "$build/bench/bench_quick_entry_command" --benchmark_report_aggregates_only=true "$@"
