# Shared by the end-to-end scripts that write in a board: the board's part of the main window (from the
# window's left edge and top), `settle` to wait until it has stopped changing, and `keys` to send keys and wait
# until the board shows their effect. Sourced after desktop_session.sh.
board=(230 40 760 560)
settle() { wait_still "the board" "${board[@]}"; }
keys() { after_change "the keys $*" "${board[@]}" -- xdotool key --clearmodifiers "$@"; }
# Starts a new entry and chooses the "/" menu's item `downs` steps down (Text, Todo, Table, Code Block).
compose_from_menu() { # downs
    keys ctrl+n
    settle
    after_change "the / menu opens" "${board[@]}" -- xdotool type "/"
    settle
    keys $(printf 'Down %.0s' $(seq "$1")) Return
    settle
}
compose_table() { compose_from_menu 3; }
compose_code_block() { compose_from_menu 4; }
# Starts and quits the application once, so that it writes its store, and sets `inbox` to the Inbox's key.
write_store() {
    start_app
    quit_app
    inbox=$(query "select pk from board order by pk limit 1")
    [ -n "$inbox" ] || { echo "FAIL: the store has no board"; exit 1; }
}
# The SQL, for a store the application has written once, of the board "Later" and of `count` entries on the
# board with the primary key `board_pk`: "Entry N on the Inbox", every third a text. Identifiers start with
# `id_prefix` (26 hex digits), so that two scripts' stores never share one.
long_board_sql() { # board_pk, count, id_prefix
    local i type
    echo "INSERT INTO board (id, name, sort_order, is_archived, created_at, updated_at)
          SELECT X'${3}0B0A7D', 'Later', 1, 0, created_at, updated_at FROM board WHERE pk = $1;"
    for i in $(seq 1 "$2"); do
        type=todo
        [ $((i % 3)) = 0 ] && type=text
        printf "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
                VALUES (X'%s01%04X', '%s', 'Entry %d on the Inbox', 800000000, 800000000, %d, 0, %d);\n" \
            "$3" "$i" "$type" "$i" "$i" "$1"
    done
}
# A text of exactly 10,000 characters: numbered words, so that no two of its lines look alike.
ten_thousand_characters() { python3 -c "print(' '.join(str(n) for n in range(1, 3000))[:9999] + 'x', end='')"; }

# Types todos into the shown board's todo composer (Ctrl+Shift+T), one after the other, each stored before the
# next; Escape closes the composer.
type_todos() { # text...
    after_change "Ctrl+Shift+T opens the todo composer" "${detail[@]}" -- xdotool key --clearmodifiers ctrl+shift+t
    local text
    for text in "$@"; do
        xdotool type --delay 20 "$text"
        xdotool key Return
        expect "'$text' is stored" "select count(*) from entry where content = '$text'" "1"
    done
    xdotool key Escape
}

# Stores a new text entry through the composer and opens its editor with the caret at its end.
edit_new_text_entry() { # text
    keys ctrl+shift+n
    settle
    xdotool type --delay 20 "$1"
    xdotool key Return
    expect "the text entry '$1' is stored" "select count(*) from entry where content = '$1'" "1"
    xdotool key Escape
    settle
    # The entry just stored stays selected: Return opens its editor, Ctrl+End puts the caret at its end.
    xdotool key Return
    settle
    xdotool key ctrl+End
}
# The formatting panel: the application's small window beside the main one, as "ID X Y WIDTH HEIGHT".
panel_window() {
    local id info
    for id in $(search_windows --onlyvisible --pid "$app" 2>/dev/null); do
        [ "$id" = "$window" ] && continue
        info=$(xwininfo -id "$id")
        local w h
        w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
        h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
        [ "$h" -lt 100 ] && [ "$w" -gt 100 ] || continue
        echo "$id $(awk '/Absolute upper-left X/ {print $4}' <<<"$info") $(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") $w $h"
        return 0
    done
    return 1
}
