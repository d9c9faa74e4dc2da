# Shared by the end-to-end scripts that write in a board: the board's part of the main window (from the
# window's left edge and top), `settle` to wait until it has stopped changing, and `keys` to send keys and wait
# until the board shows their effect. Sourced after desktop_session.sh.
board=(230 40 760 560)
settle() { wait_still "the board" "${board[@]}"; }
keys() { after_change "the keys $*" "${board[@]}" -- xdotool key --clearmodifiers "$@"; }
# Starts a new entry and makes it a code block from the "/" menu (Text, Todo, Table, Code Block).
compose_code_block() {
    keys ctrl+n
    settle
    after_change "the / menu opens" "${board[@]}" -- xdotool type "/"
    settle
    keys Down Down Down Down Return
    settle
}
