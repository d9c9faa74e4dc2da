#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, a private home and its own session bus, in the
# light and in the dark appearance, draws what people see of three controls:
# (1) Quick Entry with a line typed: its Add button is filled with the accent colour, where Cancel is not;
# (2) on a board of three todos, the pointer moved from the first row's text onto its "+" button: a rounded
#     fill shows behind the "+" (its top edge, above the symbol, turns toward the text colour);
# (3) one file dragged from another program (a small Qt window that stands in for a file manager) over the
#     first row: the row grows to hold the drop hint as its last line, inside its dashed frame, and the
#     second row shows whole, lower down, rather than under the hint; once the drag has left, the rows are
#     as before and nothing was attached.
# Needs Xvfb, openbox, xdotool, x11-utils, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
drag_source=$2

source "$(dirname "$0")/../Support/desktop_session.sh"
source "$support_dir/board_steps.sh"
source "$support_dir/file_drag_steps.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
region_shifted() { python3 "$support_dir/screen.py" shifted "$home/$1.xwd" "$home/$2.xwd" "${@:3}"; } # A B X Y W H MAX

# Three todos on the Inbox, typed into its composer.
start_app
type_todos "Call the dentist" "Buy milk" "Fix the bike"
quit_app

# The drag source stands right of the main window (1000 x 700 at the screen's corner); between the checks the
# pointer rests on it, away from the rows.
printf 'scan\n' >"$home/scan.txt"
start_file_drag_source "$drag_source" "$home/scan.txt"

# Places in the main window: the first row's text and its "+" button; the rows' band; the second row.
row_text=(500 162)
insert=(312 151 22 22)
rows=(240 140 760 110)
second_row=(240 180 760 28)

check_appearance() { # light | dark, accent colour
    local look=$1 accent=$2
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$look" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    xdotool mousemove --sync "$source_x" "$source_y"
    start_app

    # 1. Quick Entry, a line typed: Add at the footer's right end is filled with the accent colour.
    xdotool key --clearmodifiers ctrl+alt+space
    local panel=""
    find_panel() { panel=$(search_windows --onlyvisible --name '^Quick Entry$' 2>/dev/null | head -n1); [ -n "$panel" ]; }
    wait_until "$look: Quick Entry opens" 10 -- find_panel
    xdotool windowfocus --sync "$panel" 2>/dev/null || true
    xdotool type --delay 20 "Water the plants"
    wait_window_still "$look: Quick Entry with a line" "$panel"
    window_geometry "$panel"
    grab "quick_entry_$look"
    local filled cancel
    filled=$(region_count "quick_entry_$look" $((X + WIDTH - 130)) $((Y + HEIGHT - 60)) 130 60 "$accent" 24)
    cancel=$(region_count "quick_entry_$look" $((X + WIDTH - 260)) $((Y + HEIGHT - 60)) 130 60 "$accent" 24)
    [ "$filled" -ge 1000 ] || fail "$look: Quick Entry's Add button is not filled with the accent colour ($filled pixels)"
    [ "$cancel" -le 50 ] || fail "$look: Quick Entry's Cancel button is filled with the accent colour ($cancel pixels)"
    echo "ok: $look: Add is filled with the accent colour ($filled pixels), Cancel is not ($cancel)"
    xdotool key Escape
    wait_until "$look: Quick Entry closes" 10 -- bash -c "! search_windows --onlyvisible --name '^Quick Entry\$' | grep -q ."
    window_geometry "$window"
    xdotool windowfocus --sync "$window" 2>/dev/null || true

    # 2. The "+" of the first row: with the pointer on the row's text it shows without a fill; with the
    # pointer on it, its top edge (above the symbol, away from any tool tip below the pointer) changes.
    xdotool mousemove --sync $((X + row_text[0])) $((Y + row_text[1]))
    wait_still "$look: the hovered row" "${rows[@]}"
    grab "row_hovered_$look"
    local plain
    plain=$(region_hash "row_hovered_$look" $((X + insert[0])) $((Y + insert[1] + 1)) "${insert[2]}" 3)
    xdotool mousemove --sync $((X + insert[0] + 11)) $((Y + insert[1] + 11))
    local shown="" deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grab "insert_hovered_$look"
        [ "$(region_hash "insert_hovered_$look" $((X + insert[0])) $((Y + insert[1] + 1)) "${insert[2]}" 3)" != "$plain" ] &&
            { shown=1; break; }
        sleep 0.1
    done
    [ -n "$shown" ] || fail "$look: the row's \"+\" under the pointer draws no fill behind its symbol"
    echo "ok: $look: the row's \"+\" under the pointer draws its fill"

    # 3. One file dragged over the first row's text, then back to the source and released there.
    xdotool mousemove --sync "$source_x" "$source_y"
    wait_still "$look: the rows at rest" "${rows[@]}"
    grab "rest_$look"
    local before_rows
    before_rows=$(region_hash "rest_$look" $((X + rows[0])) $((Y + rows[1])) "${rows[2]}" "${rows[3]}")
    local ended
    ended=$(drags_ended)
    xdotool mousedown 1
    xdotool mousemove_relative --sync 12 0
    xdotool mousemove_relative --sync 12 0
    drag_through "900,$((row_text[1] + 60))" "700,$((row_text[1] + 20))" "${row_text[0]},${row_text[1]}" \
        "$((row_text[0] - 4)),${row_text[1]}"
    local moved=-1
    deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grab "hovering_$look"
        moved=$(region_shifted "rest_$look" "hovering_$look" $((X + second_row[0])) $((Y + second_row[1])) \
            "${second_row[2]}" "${second_row[3]}" 60)
        [ "$moved" -gt 0 ] && break
        sleep 0.1
    done
    [ "$moved" -gt 0 ] ||
        fail "$look: with a file over the first row, the second row does not show whole lower down (the hint covers it)"
    echo "ok: $look: the first row grew by $moved px to hold the drop hint; the second row shows whole below it"
    # The hint's text in the accent colour, in the grown part of the first row, above the second row.
    local hint
    hint=$(region_count "hovering_$look" $((X + rows[0])) $((Y + second_row[1])) "${rows[2]}" "$moved" "$accent" 40)
    [ "$hint" -ge 20 ] || fail "$look: the grown part of the first row shows no hint in the accent colour ($hint pixels)"
    echo "ok: $look: the hint is the first row's last line ($hint accent pixels)"
    drag_through "700,$((row_text[1] + 20))" "900,$((row_text[1] + 60))" source
    xdotool mouseup 1
    drag_ended() { [ "$(drags_ended)" -gt "$ended" ]; }
    wait_until "$look: the drag ends" 10 -- drag_ended
    wait_still "$look: the rows after the drag" "${rows[@]}"
    grab "after_drag_$look"
    [ "$(region_hash "after_drag_$look" $((X + rows[0])) $((Y + rows[1])) "${rows[2]}" "${rows[3]}")" = "$before_rows" ] ||
        fail "$look: the rows do not come back as they were after the drag left"
    echo "ok: $look: the rows are as before once the drag has left"
    expect "$look: nothing was attached" "select count(*) from entry_attachment" "0"

    xdotool windowfocus --sync "$window" 2>/dev/null || true
    quit_app
}

check_appearance light 2563eb
check_appearance dark 3b82f6
echo "1 passed, 0 failed"
