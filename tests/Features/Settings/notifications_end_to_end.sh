#!/usr/bin/env bash
# End to end, as a person would under Xvfb: the Notifications tab of Settings says whether reminders can be
# shown by what the desktop offers. The private session bus starts without a notification service, so the
# tab reads "Disabled" with the advice of how to get one; a notification service that starts while the tab
# is open (python-dbusmock's notification daemon) turns it to "Allowed" without the advice, and one that stops
# turns it back. Needs Xvfb, xdotool and python3-dbusmock: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/../../Support/settings_steps.sh"
# Debian's python3-dbusmock belongs to the system's Python, which another python3 on the PATH may hide.
mock_python=""
for candidate in /usr/bin/python3 python3; do
    "$candidate" -c 'import dbusmock' 2>/dev/null && { mock_python=$candidate; break; }
done
[ -n "$mock_python" ] || { echo "FAIL: python3-dbusmock is missing (run scripts/bootstrap)"; exit 1; }

fail() { echo "FAIL: $1"; cat "$log"; exit 1; }

start_app
open_notification_settings
window_geometry "$settings"
# Below the status row and its caption: where the advice stands when notifications are denied. The window
# is grabbed by itself: a grab of the whole screen under Xvfb misses a window above the main one.
rows=(20 156 $((WIDTH - 40)) 60)
lines_now() {
    dump_window "$home/$1.xwd" -id "$settings"
    [ -z "${VARNIK_E2E_SHOTS:-}" ] || python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    region_lines "$1" "${rows[@]}"
}

denied_lines=$(lines_now denied)

# A notification service starts on the session bus, as a desktop starts one at login.
"$mock_python" -m dbusmock --template notification_daemon >"$home/daemon.log" 2>&1 &
daemon=$!
track "$daemon"
[ "$denied_lines" -ge 2 ] || fail "no advice while no notification service runs ($denied_lines lines)"
fewer() { [ "$(lines_now allowed)" -eq 0 ]; }
wait_until "the tab drops the advice once a notification service runs" 5 -- fewer
allowed_lines=$(region_lines allowed "${rows[@]}")
echo "ok: the advice goes when a notification service runs ($denied_lines lines, then $allowed_lines)"

kill "$daemon"
back() { [ "$(lines_now denied_again)" -eq "$denied_lines" ]; }
wait_until "the advice comes back once the notification service stops" 5 -- back
echo "ok: the advice comes back when the notification service stops"

quit_app
