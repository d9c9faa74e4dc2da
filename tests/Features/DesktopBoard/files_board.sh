# Shared by the Desktop Board's end-to-end scripts, sourced after Support/desktop_session.sh: a board of its
# own, "Files" (`files_board`), written straight into the store, holding two text entries, "One file" with a
# file and "Three files" with three, each file holding six bytes.
files_board=0A77AC4E-D000-4000-8000-00000000F11E
attachment_list() { # file names...: the stored list of files named so, each holding six bytes, in hex
    python3 -c 'import plistlib, sys, uuid
print(plistlib.dumps([{"id": str(uuid.uuid4()).upper(), "filename": n, "data": b"hello\n"} for n in sys.argv[1:]],
                     fmt=plistlib.FMT_BINARY).hex())' "$@"
}
add_files_board() {
    local one three
    one=$(attachment_list small.txt)
    three=$(attachment_list small.txt notes.md plan.pdf)
    sqlite3 -cmd ".timeout 5000" "$store" "
        INSERT INTO board (id, name, sort_order, created_at, updated_at)
            SELECT X'${files_board//-/}', 'Files', 9, created_at, updated_at FROM board ORDER BY pk LIMIT 1;
        INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
            SELECT X'0A77AC4ED0004000800000000000E001', 'text', 'One file', 800000000, 800000000, 1, 0, pk
            FROM board WHERE name = 'Files';
        INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, board_pk)
            SELECT X'0A77AC4ED0004000800000000000E003', 'text', 'Three files', 800000000, 800000000, 2, 0, pk
            FROM board WHERE name = 'Files';
        INSERT INTO entry_attachment (entry_pk, data) SELECT pk, X'$one' FROM entry WHERE content = 'One file';
        INSERT INTO entry_attachment (entry_pk, data) SELECT pk, X'$three' FROM entry WHERE content = 'Three files';"
}
# With the Desktop Board (`desk`) open on another board, its selector's menu picks Files, the last board, as a
# person does; the run goes on once the Desktop Board has taken it. Sets X, Y, WIDTH and HEIGHT to the window's.
show_files_board() {
    window_geometry "$desk"
    # The selector stands in the header after the logo, where its name begins.
    opens_menu "the board selector's menu opens" -- xdotool mousemove --sync $((X + 60)) $((Y + 17)) click 1
    xdotool key Up Return
    wait_until "the Desktop Board shows Files" 10 -- grep -qi \
        "\"desktopBoardSelectedBoardID\" *: *\"{\?$files_board}\?\"" "$XDG_CONFIG_HOME/varnik/preferences.json"
}
