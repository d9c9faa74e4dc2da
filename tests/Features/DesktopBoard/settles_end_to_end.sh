#!/usr/bin/env bash
# End to end on the real application under Xvfb and openbox with a private home and its own session bus: the
# Desktop Board, resized to the narrow sizes where its list's wrapped rows fit beside its scroll bar but not
# without it, settles at each size: once resized, with the pointer away, the application goes idle (its
# processor time stops growing) instead of laying the list out for ever. Done at Font Size 13 and 24 for the
# demo Inbox, its text entry carrying a file, and at 13 for a board of text entries with one and three files.
# Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2

source "$(dirname "$0")/../../Support/desktop_session.sh"
source "$(dirname "$0")/files_board.sh"

fail() { echo "FAIL: $1"; describe_windows; cat "$log"; exit 1; }

AWAY=(1270 790)
# Processor time of the application (user and system, in clock ticks of 10 ms) with the time it was read,
# one line per reading; `is_idle` reads it again and holds once the last half second cost at most 2 ticks:
# a list that lays itself out for ever takes a whole core.
ticks_file=$home/ticks
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
is_idle() {
    echo "$(date +%s%N) $(cpu_ticks)" >>"$ticks_file"
    awk '{ at[NR] = $1; ticks[NR] = $2 }
         END { for (i = NR - 1; i >= 1; i--) if (at[NR] - at[i] >= 500000000) exit !(ticks[NR] - ticks[i] <= 2); exit 1 }' \
        "$ticks_file"
}
settles_at() { # width, height, description
    xdotool windowsize --sync "$desk" "$1" "$2"
    xdotool mousemove --sync "${AWAY[@]}"
    window_geometry "$desk"
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] || fail "$3: the Desktop Board is $WIDTH × $HEIGHT, not $1 × $2"
    : >"$ticks_file"
    # A machine busy with other work may take a while over one layout; one that never ends takes a core.
    wait_until "$3: Varnik goes idle at $1 × $2" 15 -- is_idle
}

"$seed" >/dev/null

# The demo Inbox's text entry carries a file whose name is too long for the chip beside its size.
attachment=$(attachment_list quarterly-numbers-2026.txt)
sqlite3 -cmd ".timeout 5000" "$store" "
    INSERT INTO entry_attachment (entry_pk, data)
        SELECT pk, X'$attachment' FROM entry WHERE content LIKE 'Gift ideas%';"
expect "the demo's text entry carries a file" \
    "select count(*) from entry_attachment join entry on entry.pk = entry_pk where content like 'Gift ideas%'" 1

add_files_board
expect "the Files board holds its two entries" "select count(*) from entry join board on board.pk = board_pk where board.name = 'Files'" 2

checks=0
# The Inbox at the heights where its list fits beside the scroll bar but not without it, at 24 and 13 points;
# at 13 the same start then shows the Files board, at its own such sizes.
for size in 24 13; do
    printf '{"showsMenuBarExtra":false,"fontSize":%s}\n' "$size" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    start_app
    open_desktop_board
    for height in $(seq 456 3 471); do
        settles_at 280 "$height" "$size pt, the Inbox"
        checks=$((checks + 1))
    done
    echo "ok: $size pt: the Desktop Board on the Inbox settles at 280 × 456 to 471"
    if [ "$size" = 13 ]; then
        show_files_board
        for height in 650 675 700; do
            settles_at 280 "$height" "the Files board"
            checks=$((checks + 1))
        done
        for width in 281 283 285; do
            settles_at "$width" 700 "the Files board"
            checks=$((checks + 1))
        done
        echo "ok: the Desktop Board on the Files board settles at 280 × 650 to 700 and 281 to 285 × 700"
    fi
    quit_app
done
echo "$checks passed, 0 failed"
