# Shared by the end-to-end scripts that drag files into the application: a stand-in for a file manager (the
# file-drag-source program, a small window from which a press and a move drag the files it was given) placed
# right of the main window, and a drag's way through points of the main window. Sourced after
# desktop_session.sh.

# Starts the drag source with `files...` at the screen's 1080, 300; sets `source_x` and `source_y` to a point
# on it.
start_file_drag_source() { # program, file...
    "$1" "${@:2}" >"$home/drag.log" 2>&1 &
    track $!
    source_window=""
    find_source() { source_window=$(search_windows --onlyvisible --name '^File Drag Source$' 2>/dev/null | head -n1); [ -n "$source_window" ]; }
    wait_until "the drag source shows" 10 -- find_source
    xdotool windowmove --sync "$source_window" 1080 300 2>/dev/null || true
    source_x=1140
    source_y=360
}
# How many drags the source has seen end.
drags_ended() { grep -c '^ended' "$home/drag.log" || true; }
# Moves a drag (the button held) through points "x,y" of the main window, or "source", each with a small
# step after it so that the target hears of the move.
drag_through() { # point...
    local point x y
    for point in "$@"; do
        if [ "$point" = source ]; then x=$source_x y=$source_y; else x=$((X + ${point%,*})) y=$((Y + ${point#*,})); fi
        xdotool mousemove --sync "$x" "$y"
        sleep 0.05
        xdotool mousemove_relative --sync 2 0
        sleep 0.05
    done
}
