#!/usr/bin/env bash
# End to end: a new entry asked for where no board is shown goes to the default board (the Inbox), whose page
# opens with the entry started and taking the keys. From Upcoming with Ctrl+Shift+T, from Completed with
# Ctrl+N, from the search with File > New Todo (by the keys) and from the archived boards with Ctrl+Shift+T, the typed
# text and Return store an entry on the Inbox. Checked in the store. Needs Xvfb, openbox, xdotool and
# sqlite3: without them it fails, never skips.
set -euo pipefail
varnik=$1

source "$(dirname "$0")/../Support/desktop_session.sh"

on_inbox() { # content, type
    echo "select count(*) from entry join board on entry.board_pk = board.pk
          where entry.content = '$1' and entry.type_raw_value = '$2' and board.system_identifier = 'inbox'"
}
# Asks for a new entry with `how` (a command), then types `text` and Return: the entry must be stored on the
# Inbox with the given type.
write_new() { # description, text, type, how...
    local description=$1 text=$2 type=$3
    shift 3
    grab "before $description"
    after_change "$description opens a composer" "${detail[@]}" -- "$@"
    wait_still "the Inbox after $description" "${detail[@]}"
    xdotool type --delay 20 "$text"
    grab "typed $description"
    xdotool key Return
    expect "$description: '$text' is stored on the Inbox" "$(on_inbox "$text" "$type")" "1"
    xdotool key Escape
}

start_app
expect "the Inbox is made" "select count(*) from board where system_identifier = 'inbox'" "1"

# 1. Upcoming, then Ctrl+Shift+T.
click_at 80 602
write_new "Ctrl+Shift+T in Upcoming" "from upcoming" todo xdotool key --clearmodifiers ctrl+shift+t

# 2. Completed, then Ctrl+N.
click_at 80 637
write_new "Ctrl+N in Completed" "from completed" text xdotool key --clearmodifiers ctrl+n

# 3. The search, then File > New Todo (the File menu's first item).
after_change "Ctrl+F opens the search" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+f
xdotool type --delay 20 "from"
wait_still "the search results" "${detail[@]}"
visible_windows() { search_windows --onlyvisible --classname . 2>/dev/null | sort; }
menu_opened() { [ -n "$(comm -13 <(echo "$1") <(visible_windows))" ]; }
# Alt+F opens the File menu with its first item, New Todo, highlighted; Return chooses it.
file_new_todo() {
    local before
    before=$(visible_windows)
    xdotool key --clearmodifiers alt+f
    wait_until "the File menu opens" 5 -- menu_opened "$before"
    xdotool key --clearmodifiers Return
}
write_new "File > New Todo in the search" "from search" todo file_new_todo

# 4. The archived boards: a board made and archived while Varnik is closed, then Ctrl+Shift+T.
quit_app
now=$(($(date +%s) - 978307200))
sqlite3 "$store" "insert into board (id, name, created_at, updated_at, sort_order, is_system, is_archived)
                  values (randomblob(16), 'Old', $now, $now, 5, 0, 1);"
start_app
click_at 80 672
write_new "Ctrl+Shift+T in the archived boards" "from archived" todo xdotool key --clearmodifiers ctrl+shift+t

quit_app
expect "nothing went to the archived board" \
    "select count(*) from entry join board on entry.board_pk = board.pk where board.name = 'Old'" "0"
echo "1 passed, 0 failed"
