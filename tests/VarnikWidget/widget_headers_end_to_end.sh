#!/usr/bin/env bash
# End to end on a 1600 x 1000 screen: widgets added one after another from a widget's "Add Widget" menu,
# far more than the screen holds side by side (sixteen of every size, then eight extra large), each keep
# their whole header in sight (the band with its icon, its board's name and the date): no pixel of it lies
# under the widgets the window manager stacks above it. The stacking order and the places come from the X
# server (_NET_CLIENT_LIST_STACKING). Needs Xvfb, openbox, xdotool, x11-utils, python3 and sqlite3: without
# them it fails, never skips.
set -euo pipefail
host=$1
seed=$2

session_screen=1600x1000
source "$(dirname "$0")/../Support/desktop_session.sh"
source "$(dirname "$0")/../Support/widget_steps.sh"

start_host

for size in 4 3 4 3 2 2 1 1 4 3 2 1 4 4 3 2; do add_widget "$size"; done
check_headers "seventeen widgets of every size"
for _ in $(seq 8); do add_widget 4; done
check_headers "eight extra large widgets more"
# For a person to look at (VARNIK_E2E_SHOTS).
grab widget_headers
echo "1 passed, 0 failed"
