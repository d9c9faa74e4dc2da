#!/usr/bin/env bash
# End to end: starts the real application under Xvfb with a private home and its own session bus, waits for
# the main window, hands it a link from a second start, checks that the running one opened it, then quits
# it with Ctrl+Q as a person would. Needs Xvfb and xdotool (scripts/bootstrap installs them): without them
# this test fails, it never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

start_app

# A second start hands its link to the first and exits.
QT_LOGGING_RULES="varnik.*.info=true" timeout "$(scaled 30)" "$varnik" "varnik://board/inbox" >"$home/second.log" 2>&1 ||
    { echo "FAIL: the second start did not hand over its link"; cat "$home/second.log"; exit 1; }
kill -0 "$app" || { echo "FAIL: the first start ended"; cat "$log"; exit 1; }
wait_until "the running application opens the link" 15 -- grep -q "Opened the Inbox from a link" "$log"
# A malformed link navigates nowhere and is logged.
timeout "$(scaled 30)" "$varnik" "varnik://board/../x" >/dev/null 2>&1
wait_until "the malformed link is reported" 15 -- grep -q "Ignored a link" "$log"

# Quit as a person would: Ctrl+Q in the main window.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
quit_app
wait "$app" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$log"; exit 1; }
[ -f "$XDG_DATA_HOME/org.varnik.shared/Store/Primary.store" ] || { echo "FAIL: no store was created"; exit 1; }
echo "1 passed, 0 failed"
