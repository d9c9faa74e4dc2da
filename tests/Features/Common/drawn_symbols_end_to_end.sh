#!/usr/bin/env bash
# End to end: the real application under Xvfb with openbox, a private home and its own session bus, in the
# light and in the dark appearance. The symbols that stand before texts are drawn there:
# (1) Quick Entry with two files attached (the file chooser driven by keys) and two todo lines: the
#     attachment chip starts with its document symbol and the conflict line with its paperclip;
# (2) the todo saved with its two files: the first attachment's menu has a symbol before each item, the
#     trash of "Remove Attachment" in red;
# (3) Settings, Quick Entry tab: the keyboard before "Global Shortcut" in the accent blue, and a shortcut
#     refused (a key without a modifier) says why after a warning sign.
# A symbol before a text is found as the line's first mark: about as wide as high, with a gap behind it,
# where a line without one starts with a word, wider than high or followed by the next word at once.
# Needs Xvfb, openbox, xdotool, xwd, sqlite3 and python3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

fail() {
    echo "FAIL: $1"
    describe_windows
    cat "$log"
    exit 1
}
find_window() { search_windows --onlyvisible --name "$1" 2>/dev/null | head -n1; }
wait_window() { # description, name pattern; sets `found`
    found=""
    for _ in $(seq "$(tries 15)"); do
        found=$(find_window "$2" || true)
        [ -n "$found" ] && return 0
        sleep 0.1
    done
    fail "$1 did not appear"
}
wait_gone() { # description, name pattern
    for _ in $(seq "$(tries 15)"); do
        [ -z "$(find_window "$2" || true)" ] && return 0
        sleep 0.1
    done
    fail "$1 did not close"
}

# The line at X Y W H (screen) of grab NAME starts with a symbol: its first mark is at least 7 pixels high,
# at most half again as wide as high, and followed by a gap of 6 or more blank columns (a word space is 4 or
# 5).
check_lead() { # appearance, description, grab, X, Y, W, H
    local mark w h gap
    mark=$(region_lead "$3" "$4" "$5" "$6" "$7")
    read -r w h gap <<<"$mark"
    if [ "$h" -ge 7 ] && [ $((w * 2)) -le $((h * 3)) ] && [ "$gap" -ge 6 ]; then
        echo "ok: $1: $2 starts with a symbol (${w}x${h}, then $gap blank columns)"
    else
        echo "FAIL: $1: $2 starts with no symbol: its first mark is ${w}x${h} with $gap blank columns after it"
        cat "$log"
        exit 1
    fi
}

# Grabs one window as NAME: menus and dialogs show black in a grab of the whole screen under Xvfb (the
# server saves what lies under them), so they are grabbed by their own window.
grab_window() { # name, window
    dump_window "$home/$1.xwd" -id "$2"
    if [ -n "${VARNIK_E2E_SHOTS:-}" ]; then
        mkdir -p "$VARNIK_E2E_SHOTS" && python3 "$support_dir/screen.py" png "$home/$1.xwd" "$VARNIK_E2E_SHOTS/$1.png"
    fi
}

# On a failed check: each stored entry with its text and whether files are kept for it.
describe_failure() {
    echo "stored entries: $(query "select e.type_raw_value || ':' || quote(e.content) || ':' || (a.entry_pk is not null) from entry e left join entry_attachment a on a.entry_pk = e.pk" 2>&1 | tr '\n' '|')"
}

files=()
for name in notes receipt; do
    printf '%s\n' "$name" >"$home/$name.txt"
    files+=("$home/$name.txt")
done

check_appearance() { # light | dark
    local look=$1
    printf '{"showsMenuBarExtra":false,"appearance":"%s"}\n' "$look" >"$XDG_CONFIG_HOME/varnik/preferences.json"
    # The todo of the run before goes, so the Inbox shows one todo with its files.
    if [ -f "$store" ]; then
        sqlite3 -cmd ".timeout 5000" "$store" "DELETE FROM entry_attachment; DELETE FROM entry;"
    fi
    start_app

    # 1. Quick Entry: two files from the Attach button's chooser, then two todo lines.
    xdotool key --clearmodifiers ctrl+alt+space
    wait_window "Quick Entry" '^Quick Entry'
    local panel=$found
    wait_window_still "the Quick Entry panel" "$panel"
    window_geometry "$panel"
    local px=$X py=$Y pw=$WIDTH ph=$HEIGHT file
    for file in "${files[@]}"; do
        # The Attach button (a paperclip) at the toolbar's right end.
        xdotool mousemove --sync $((px + pw - 50)) $((py + 99)) click 1
        wait_window "the file chooser" '^Attach Files'
        wait_window_still "the file chooser" "$found"
        xdotool type --delay 10 "$file"
        xdotool key Return
        wait_gone "the file chooser" '^Attach Files'
    done
    xdotool windowfocus --sync "$panel" 2>/dev/null || true
    xdotool type --delay 20 "one"
    xdotool key --clearmodifiers shift+Return
    xdotool type --delay 20 "two"
    wait_window_still "Quick Entry with files and two todos" "$panel"
    window_geometry "$panel"
    grab "quick_entry_$look"
    check_lead "$look" "the first attachment chip" "quick_entry_$look" \
        $((X + 42)) $((Y + HEIGHT - 146)) 120 28
    check_lead "$look" "the conflict line" "quick_entry_$look" \
        $((X + 24)) $((Y + HEIGHT - 88)) 300 20
    # One todo with both files, saved.
    xdotool key BackSpace BackSpace BackSpace BackSpace
    xdotool key Return
    wait_gone "Quick Entry" '^Quick Entry'
    expect "the todo is stored with its files" \
        "select count(*) from entry_attachment a join entry e on e.pk = a.entry_pk where e.content = 'one'" "1"

    # 2. The first attachment's menu in the Inbox.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_still "the Inbox with the todo" 0 0 "$WIDTH" "$HEIGHT"
    window_geometry "$window"
    xdotool mousemove --sync $((X + 500)) $((Y + 193)) click 3
    local menu=""
    for _ in $(seq "$(tries 10)"); do
        menu=$(search_windows --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n1 || true)
        [ -n "$menu" ] && break
        sleep 0.1
    done
    [ -n "$menu" ] || fail "$look: the attachment's menu did not open"
    # A menu maps before it paints: grabbed until its items show.
    local painted=0
    for _ in $(seq "$(tries 10)"); do
        grab_window "attachment_menu_$look" "$menu"
        painted=$(region_contrast "attachment_menu_$look" 0 0 400 400)
        python3 -c "import sys; sys.exit(0 if $painted >= 3 else 1)" && break
        sleep 0.1
    done
    # The items' lines from the menu's top: Open, Save As…, (a separator), Move Later, Remove Attachment.
    local tops=(4 24 49 69) item=0 title
    for title in "Open" "Save As…" "Move Later" "Remove Attachment"; do
        check_lead "$look" "the menu item \"$title\"" "attachment_menu_$look" 2 "${tops[$item]}" 70 17
        item=$((item + 1))
    done
    local red
    red=$(region_count "attachment_menu_$look" 0 0 400 400 ff3b30 40)
    [ "$red" -ge 12 ] || fail "$look: no red trash before \"Remove Attachment\" ($red red pixels)"
    echo "ok: $look: \"Remove Attachment\" carries a red trash ($red pixels)"
    xdotool key Escape

    # 3. Settings on its Quick Entry tab, the second of six across the top.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+comma
    wait_window "the settings window" '^Settings'
    local settings=$found
    xdotool windowmove --sync "$settings" 0 0 2>/dev/null || true
    wait_window_still "the settings window" "$settings"
    window_geometry "$settings"
    xdotool mousemove --sync $((X + WIDTH * 170 / 648)) $((Y + 35)) click 1
    wait_window_still "the Quick Entry tab" "$settings"
    grab_window "settings_$look" "$settings"
    local blue
    # The keyboard in the row's first 40 points; the accent blue of both appearances.
    blue=$(region_count "settings_$look" 10 132 40 24 336deb 60)
    [ "$blue" -ge 12 ] || fail "$look: no keyboard in the accent colour before \"Global Shortcut\" ($blue pixels)"
    echo "ok: $look: \"Global Shortcut\" starts with the keyboard in the accent colour ($blue pixels)"
    # The recorder clicked, then a key without a modifier: refused, and the pane says why.
    xdotool mousemove --sync $((X + 229)) $((Y + 143)) click 1
    wait_window_still "the recorder" "$settings"
    xdotool key a
    # The refusal's line below "Choose Combination…".
    local shown=0
    for _ in $(seq "$(tries 10)"); do
        grab_window "refusal_$look" "$settings"
        shown=$(region_lines "refusal_$look" 10 209 300 16)
        [ "$shown" -ge 1 ] && break
        sleep 0.1
    done
    check_lead "$look" "the refusal" "refusal_$look" 10 209 300 16
    # Recording ends, so that Ctrl+Q reaches the application.
    xdotool key Escape

    quit_app
}

check_appearance light
check_appearance dark
