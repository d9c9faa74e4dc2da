#!/usr/bin/env bash
# The code-language menu while writing, in the running application, checked in the store: starts the real
# application under Xvfb with openbox and a private home, then, as a person would, makes the composer a code
# block with "/" > Code Block, clicks its "Automatic" menu, chooses "Plain Text" and writes a line (the entry
# must be stored once, in that language, with that line), then clicks after the stored code, chooses
# "Automatic" in the header of the editor and types on (the language and the letter typed where the caret was
# must be stored), then makes a new composer a code block, types "x = 1", empties it with Ctrl+A and
# Backspace and types "y", Return and "z": the composer is still a code block under its "Automatic" header, so
# Return is a new line of the code and one entry "y", "z" is stored, in that language.
# Needs Xvfb, openbox, xdotool and sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../../Support/desktop_session.sh"

source "$(dirname "$0")/../../Support/board_steps.sh"
# The language menu's button in the header of the board's first code block, and a place right of its code
# (from the window's left edge and top).
language_button=(385 165)
after_code=(700 200)

# The pop-up menu the application shows over the main window, if one is open.
open_menu() {
    local id type
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$window" ] && continue
        window_property_once type "$id" _NET_WM_WINDOW_TYPE || continue
        [[ $type == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]] && return 0
        # Qt's menus under X11 are override-redirect windows that may carry no type.
        xwininfo -id "$id" | grep -q "Override Redirect State: yes" && return 0
    done
    return 1
}
# The code languages of the stored entry with this content, from the code-metadata group of its RTF (Base64
# JSON with a list of runs), sorted and apart by spaces.
stored_languages() { # content
    query "select hex(rich_text_data) from entry where content = '$1'" | python3 -c '
import base64, binascii, json, re, sys
rtf = binascii.unhexlify(sys.stdin.read().strip()).decode("latin-1")
languages = set()
for token in re.findall(r"[A-Za-z0-9+/]{16,}={0,2}", rtf):
    try:
        metadata = json.loads(base64.b64decode(token, validate=True))
    except ValueError:
        continue
    if isinstance(metadata, dict):
        languages.update(run.get("language") or "" for run in metadata.get("runs", []))
print(" ".join(sorted(languages)))'
}
languages_are() { [ "$(stored_languages "$1")" = "$2" ]; } # content, languages

start_app

# 1. The composer as a code block; its language menu opens while the block is still empty.
compose_code_block
grab composer-code-block
xdotool mousemove --sync $((X + language_button[0])) $((Y + language_button[1])) click 1
wait_until "the composer's language menu opens" 5 -- open_menu
echo "ok: the composer's language menu opens"
grab composer-language-menu
# The first item is "Automatic", the second "Plain Text".
xdotool key Down Down Return
settle
xdotool type --delay 20 "x = 1"
settle
grab composer-plain-text
xdotool key Escape
expect "the composer's code is stored once" "select count(*) from entry where content = 'x = 1'" "1"
wait_until "the composer's code is stored in the chosen language" 5 -- languages_are "x = 1" plaintext
echo "ok: the composer's code is stored in the chosen language"
expect "nothing else was created" "select count(*) from entry" "1"

# 2. The stored code edited: the language chosen in the editor's header, then typing goes on at the caret.
settle
xdotool mousemove --sync $((X + after_code[0])) $((Y + after_code[1])) click 1
settle
grab editing-code
xdotool mousemove --sync $((X + language_button[0])) $((Y + language_button[1])) click 1
wait_until "the editor's language menu opens" 5 -- open_menu
echo "ok: the editor's language menu opens"
xdotool key Down Return
settle
xdotool type --delay 20 "2"
settle
grab editing-code-typed
xdotool key Escape
expect "the letter typed at the caret is stored" "select count(*) from entry where content = 'x = 12'" "1"
wait_until "the language chosen while editing is stored" 5 -- languages_are "x = 12" auto
echo "ok: the language chosen while editing is stored"

# 3. An emptied code-block composer stays one: Return goes on writing the code.
settle
compose_code_block
xdotool type --delay 20 "x = 1"
settle
keys ctrl+a BackSpace
settle
xdotool type --delay 20 "y"
xdotool key Return
xdotool type --delay 20 "z"
settle
grab emptied-code-block
xdotool key Escape
expect "the emptied code block's lines are stored as one entry" \
    "select count(*) from entry where content = 'y' || char(10) || 'z'" "1"
expect "no line of it became an entry of its own" "select count(*) from entry" "2"
wait_until "the emptied code block is stored as code" 5 -- languages_are "y"$'\n'"z" auto
echo "ok: the emptied code block is stored as code"
quit_app
echo "1 passed, 0 failed"
