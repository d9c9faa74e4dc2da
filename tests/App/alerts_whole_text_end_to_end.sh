#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, on the demo store, in the light and then the dark
# appearance. The sidebar's Delete on a board opens "Delete Board?" (also for a board named with one word of
# 250 letters, which wraps inside the alert), Settings > Data > Import Backup… with a
# good backup opens "Replace current data?", and a file over 10 MB chosen with a todo's attachment button is
# refused with "Unable to Attach Files". Each alert is grabbed from the screen: its heading is drawn whole
# on one line, the lines of its message together are as wide as the whole sentence (none cut at the alert's
# edge), the alert fits on the screen. Escape closes each, and nothing was deleted or replaced. Settings' General
# and Quick Entry panes show that board in their pickers cut short within the pane: nothing reaches the pane's
# right margin (no picker wider than the pane, no sideways scroll bar) and the caption below the Quick Entry
# picker is drawn whole. The widths a
# whole text takes come from `text-advance`, which measures in the application's font on the same display.
# Needs Xvfb, xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1
seed=$2
advance=$3

source "$(dirname "$0")/../Support/desktop_session.sh"
QT_QPA_PLATFORM=offscreen "$seed" >/dev/null 2>&1 || { echo "FAIL: the demo store was not written"; exit 1; }
preferences=$XDG_CONFIG_HOME/varnik/preferences.json
backup=$(cd "$(dirname "$0")/../fixtures/backups" && pwd)/slashes-in-base64.varnikbackup
# The third board takes a name of 250 letters in one word and is the default board and Quick Entry's fixed
# destination: "Delete Board?" quotes it, and Settings' General and Quick Entry panes show it in their pickers.
long_name=$(python3 -c 'print(("Householdfinancesandquarterlyplanning" * 7)[:250])')
sqlite3 -cmd ".timeout 5000" "$store" "UPDATE board SET name = '$long_name' WHERE name = 'Home'"
long_id=$(sqlite3 -readonly "$store" "SELECT hex(id) FROM board WHERE name = '$long_name'" |
    sed -E 's/(.{8})(.{4})(.{4})(.{4})(.{12})/\1-\2-\3-\4-\5/')
[ ${#long_id} = 36 ] || { echo "FAIL: the board was not renamed"; exit 1; }
large=$home/scan.pdf
head -c $((11 * 1024 * 1024)) /dev/zero >"$large"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
window_named() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true; }
# The alert shown over the application's windows: a transient window that is neither a menu, Settings nor a
# file panel.
find_alert() {
    local id transient
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ ^(Settings|Attach\ Files|Import\ Backup)(\ —\ Varnik)?$ ]] &&
            continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && continue
        window_property_once transient "$id" WM_TRANSIENT_FOR || continue
        [ -n "$transient" ] && { echo "$id"; return 0; }
    done
    return 1
}
alert_shown() { find_alert >/dev/null; }
alert_gone() { ! find_alert >/dev/null; }
boards() { sqlite3 -readonly "$store" "SELECT count(*) FROM board"; }
entries() { sqlite3 -readonly "$store" "SELECT count(*) FROM entry"; }

# Checks the alert titled `title` on the screen: its heading and message drawn whole, and its place.
check_alert() { # appearance, title pattern, heading, message
    local shot="$1-${3//[^A-Za-z]/}" id left right width height symbol column ink lines=0
    wait_until "the alert \"$3\" opens ($1)" 20 -- alert_shown
    id=$(find_alert)
    wait_window_still "the alert \"$3\"" "$id"
    dump_window "$home/$shot.xwd" -id "$id"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$shot.xwd" "$VARNIK_E2E_SHOTS/$shot.png"
    fi
    window_geometry "$id"
    width=$WIDTH height=$HEIGHT
    [ $((X + width)) -le 1280 ] && [ $((Y + height)) -le 800 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] ||
        fail "$1: \"$3\" reaches off the screen (${width}x$height at $X,$Y)"
    # The text column: right of the warning sign, above the row of buttons.
    symbol=$(python3 "$support_dir/screen.py" tinted "$home/$shot.xwd" 0 0 100 60)
    [ "$symbol" -ge 0 ] || fail "$1: \"$3\" shows no warning sign"
    column=$((symbol + 3))
    python3 "$support_dir/screen.py" extents "$home/$shot.xwd" "$column" 0 $((width - column)) $((height - 50)) \
        >"$home/$shot.lines"
    mapfile -t measured < <("$advance" --bold "$3")
    read -r left right <"$home/$shot.lines" || fail "$1: \"$3\" shows no text"
    ink=$((right - left + 1))
    [ "$ink" -ge $((measured[0] - 4)) ] ||
        fail "$1: the heading of \"$3\" is drawn $ink pixels wide, the whole heading takes ${measured[0]}"
    echo "ok: $1: the heading \"$3\" is drawn whole ($ink of ${measured[0]} pixels)"
    # Each line break takes a space; each line's ends may lose a pixel or two of a glyph's side bearing.
    mapfile -t measured < <("$advance" "$4")
    ink=0
    while read -r left right; do
        ink=$((ink + right - left + 1 + measured[1] + 4))
        lines=$((lines + 1))
    done < <(tail -n +2 "$home/$shot.lines")
    [ "$lines" -ge 1 ] && [ "$ink" -ge $((measured[0] - 4)) ] ||
        fail "$1: the message of \"$3\" shows $lines lines $ink pixels wide in all, the whole sentence takes ${measured[0]}"
    echo "ok: $1: the message of \"$3\" is drawn whole on $lines lines"
    [[ $(xdotool getwindowname "$id") =~ $2 ]] || fail "$1: the alert \"$3\" is titled \"$(xdotool getwindowname "$id")\""
    xdotool key Escape
    wait_until "Escape closes \"$3\" ($1)" 10 -- alert_gone
}

# Shows the Settings tab at `x` and checks that nothing reaches the pane's right margin; with a caption, that
# the caption's lines below `top` together are as wide as its whole sentence in the captions' smaller font.
check_settings_pane() { # appearance, tab, x, [caption top, caption]
    local shot="$1-settings-${2//[^A-Za-z]/}" left right lines=0 ink=0
    xdotool mousemove --window "$settings" "$3" 34 click 1
    wait_window_still "the $2 tab" "$settings"
    dump_window "$home/$shot.xwd" -id "$settings"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$shot.xwd" "$VARNIK_E2E_SHOTS/$shot.png"
    fi
    window_geometry "$settings"
    [ "$(python3 "$support_dir/screen.py" lines "$home/$shot.xwd" $((WIDTH - 30)) 64 30 $((HEIGHT - 64)))" = 0 ] ||
        fail "$1: Settings' $2 pane draws into its right margin: a picker wider than the pane or a sideways scroll bar"
    echo "ok: $1: Settings' $2 pane keeps its right margin clear with the long board name"
    [ $# -gt 3 ] || return 0
    mapfile -t measured < <("$advance" --scale 0.88 "$5")
    while read -r left right; do
        ink=$((ink + right - left + 1 + measured[1] + 4))
        lines=$((lines + 1))
    done < <(python3 "$support_dir/screen.py" extents "$home/$shot.xwd" 20 "$4" $((WIDTH - 40)) 60)
    [ "$lines" -ge 1 ] && [ "$ink" -ge $((measured[0] - 4)) ] ||
        fail "$1: Settings' $2 caption shows $lines lines $ink pixels wide in all, the whole sentence takes ${measured[0]}"
    echo "ok: $1: Settings' $2 caption is drawn whole on $lines lines"
}

for appearance in light dark; do
    printf '{"showsMenuBarExtra":false,"appearance":"%s","defaultBoardID":"%s","quickEntryFixedBoardID":"%s"}\n' \
        "$appearance" "$long_id" "$long_id" >"$preferences"
    start_app
    before_boards=$(boards)
    before_entries=$(entries)

    # The sidebar's context menu on Reading, the fourth board: Delete is its last item.
    xdotool mousemove --sync $((X + 60)) $((Y + 321)) click 3
    wait_still "the board's context menu" 0 0 "$WIDTH" "$HEIGHT"
    xdotool key Up Return
    check_alert "$appearance" '^Delete Board\?' "Delete Board?" \
        "Deleting Reading permanently deletes this board and all its entries. Completed entries to delete: 0. All connections to this board will also be removed. This can’t be undone."
    focus "$window"
    window_geometry "$window"
    # The same on the third board, whose name is one word of 250 letters: it wraps inside the alert.
    xdotool mousemove --sync $((X + 60)) $((Y + 288)) click 3
    wait_still "the board's context menu" 0 0 "$WIDTH" "$HEIGHT"
    xdotool key Up Return
    check_alert "$appearance" '^Delete Board\?' "Delete Board?" \
        "Deleting $long_name permanently deletes this board and all its entries. Completed entries to delete: 0. All connections to this board will also be removed. This can’t be undone."
    focus "$window"
    window_geometry "$window"

    # A file over 10 MB for the Inbox's first todo, with the attachment button at its row's trailing end.
    click_at 60 216
    xdotool mousemove --sync $((X + 927)) $((Y + 162)) click 1
    wait_until "the file chooser opens ($appearance)" 10 -- window_named '^Attach Files$'
    chooser=$(find_window '^Attach Files$')
    wait_window_still "the file chooser" "$chooser"
    xdotool type --delay 10 "$large"
    xdotool key Return
    check_alert "$appearance" '^Unable to Attach Files' "Unable to Attach Files" \
        "Attachments can be up to 10 MB each, with up to 3 files per entry."
    focus "$window"

    # Settings > Data > Import Backup… with a good backup.
    xdotool key --clearmodifiers ctrl+comma
    wait_until "Settings opens ($appearance)" 10 -- window_named '^Settings$'
    settings=$(find_window '^Settings$')
    focus "$settings"
    wait_window_still "Settings" "$settings"
    check_settings_pane "$appearance" General 114
    check_settings_pane "$appearance" "Quick Entry" 190 234 \
        "Last Used Board uses Default Board until your first capture. A fixed destination is used whenever Quick Entry opens; you can choose another board for a capture."
    xdotool mousemove --window "$settings" 544 34 click 1 # the Data tab
    wait_window_still "the Data tab" "$settings"
    xdotool mousemove --window "$settings" 94 141 click 1 # Import Backup…
    wait_until "the import panel opens ($appearance)" 10 -- window_named '^Import Backup$'
    panel=$(find_window '^Import Backup$')
    focus "$panel"
    wait_window_still "the import panel" "$panel"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 "$backup"
    xdotool key Return
    counts=$(python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(len(d["boards"]), len(d["entries"]))' "$backup")
    check_alert "$appearance" '^Replace current data\?' "Replace current data?" \
        "Importing this backup will replace your current boards, text entries and todos with ${counts% *} boards and ${counts#* } entries. A local recovery backup will be saved first."
    focus "$settings"
    xdotool key --clearmodifiers ctrl+w
    wait_until "Settings closes ($appearance)" 10 -- window_gone '^Settings$'

    [ "$(boards)" = "$before_boards" ] && [ "$(entries)" = "$before_entries" ] ||
        fail "$appearance: an alert closed with Escape changed the store ($(boards) boards, $(entries) entries)"
    echo "ok: $appearance: Escape closed every alert and changed nothing"
    quit_app
done
echo "1 passed, 0 failed"
