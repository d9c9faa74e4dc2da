#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on the demo store with Work's icon set to the
# Tasks symbol (a filled circle with a check inside) in blue. In the light and in the dark appearance the
# sidebar's Work icon shows its check: the middle of the blue disc holds pixels that stand out from the
# blue (contrast of 2 or more), where a symbol tinted whole would be one flat disc. Needs Xvfb, xdotool,
# xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || { echo "FAIL: the demo store was not written"; exit 1; }
sqlite3 -cmd ".timeout 5000" "$store" \
    "UPDATE board SET icon = 'checkmark.circle.fill', icon_color = 'blue' WHERE name = 'Work';"

# The box (screen X Y W H) of the blue disc in the sidebar's Work row, the second board row: the pixels
# within a small distance of the board's blue in the row's icon column.
disc_box() { # grab
    python3 - "$support_dir" "$home/$1.xwd" "$X" "$Y" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen import read_xwd
_, _, pixel = read_xwd(sys.argv[2])
ox, oy = int(sys.argv[3]), int(sys.argv[4])
# The board rows start below the logo and the search field; Work is the second, about 251 points down.
xs, ys = [], []
for y in range(oy + 225, oy + 280):
    for x in range(ox, ox + 90):
        r, g, b = pixel(x, y)
        if abs(r - 0) <= 40 and abs(g - 122) <= 40 and abs(b - 255) <= 40:
            xs.append(x)
            ys.append(y)
if len(xs) < 30:
    sys.exit("no blue disc in the Work row")
print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
PY
}

check_appearance() { # light | dark
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$1" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    grab "symbols_$1"
    local box bx by bw bh ratio
    box=$(disc_box "symbols_$1") || { echo "FAIL: $1: $box"; cat "$log"; exit 1; }
    read -r bx by bw bh <<<"$box"
    # The middle of the disc, where the check runs.
    ratio=$(region_contrast "symbols_$1" $((bx + bw / 4)) $((by + bh / 4)) $((bw / 2)) $((bh / 2)))
    if python3 -c "import sys; sys.exit(0 if $ratio >= 2 else 1)"; then
        echo "ok: $1: the Tasks icon shows its check (contrast $ratio inside a ${bw}x${bh} disc)"
    else
        echo "FAIL: $1: the Tasks icon is a flat disc (contrast $ratio inside its ${bw}x${bh} middle)"
        cat "$log"
        exit 1
    fi
    quit_app
}

check_appearance light
check_appearance dark
