# Shared by the widget end-to-end scripts: the host's widgets on the screen, their menus, adding widgets from a
# widget's "Add Widget" menu and the check that every widget's header is in sight. Source it after
# desktop_session.sh.

# The band along a widget's top that shows its icon, its board's name and the date.
header_height=64
host_log=$home/host.log
: >"$host_log"
settings=$XDG_CONFIG_HOME/varnik/widget-host.json
fail() { echo "FAIL: $1"; echo "--- host"; cat "$host_log"; [ -f "$settings" ] && cat "$settings"; exit 1; }
widgets() { search_windows --onlyvisible --name '^Varnik Board Todos$'; }
widget_count() { widgets | wc -l; }
has_widgets() { [ "$(widget_count)" -eq "$1" ]; }
# A menu is a window of the host besides its widgets.
menu_shown() {
    [ "$(search_windows --onlyvisible --class '^varnik-widget-host$' | wc -l)" -gt "$(widget_count)" ]
}
menu_closed() { ! menu_shown; }
# The widgets, lowest first as the window manager stacks them: "id x y width height" a line.
stacked_widgets() {
    local id shown stacking
    shown=" $(widgets | tr '\n' ' ') "
    window_property stacking root _NET_CLIENT_LIST_STACKING
    for id in ${stacking//,/ }; do
        id=$((id))
        [[ $shown == *" $id "* ]] || continue
        window_geometry "$id"
        echo "$id $X $Y $WIDTH $HEIGHT"
    done
}
# Starts the host on the demo store, changed first by the SQL `change` when given, and waits until its first
# widget has loaded; sets `last` to it.
start_host() { # [change]
    "$seed" >/dev/null 2>>"$home/seed.log"
    [ -z "${1:-}" ] || sqlite3 "$store" "$1"
    QT_LOGGING_RULES="varnik.*.info=true" "$host" >>"$host_log" 2>&1 &
    track $!
    wait_until "the first widget appears" 30 -- has_widgets 1
    last=$(widgets | head -n1)
    window_geometry "$last"
    wait_still_at "the first widget after it loaded" "$X" "$Y" "$WIDTH" "$HEIGHT"
}
# Add Widget > the size numbered 1 (Small) to 4 (Extra Large), from the menu of the widget added last, which
# the window manager stacks above the others; sets `last` to the new widget.
add_widget() { # size
    local count before
    before=$(widgets | sort)
    count=$(wc -l <<<"$before")
    window_geometry "$last"
    xdotool mousemove --sync $((X + 40)) $((Y + 20)) click 3
    wait_until "the widget's menu opens" 10 -- menu_shown
    xdotool key Down Right
    for _ in $(seq $(($1 - 1))); do xdotool key Down; done
    xdotool key Return
    wait_until "the menu closes" 10 -- menu_closed
    wait_until "widget $((count + 1)) appears" 10 -- has_widgets $((count + 1))
    last=$(comm -13 <(echo "$before") <(widgets | sort) | head -n1)
    wait_until "widget $((count + 1)) stays where it was placed" 10 -- settled "$last"
}
# A window keeps its place between two looks.
settled() { # window
    local before
    before=$(xwininfo -id "$1" | grep geometry)
    sleep 0.2
    [ "$(xwininfo -id "$1" | grep geometry)" = "$before" ]
}

# Every widget's header band, less the widgets stacked above it: all of it is in sight.
check_headers() { # description
    stacked_widgets >"$home/stacked"
    python3 - "$home/stacked" "$header_height" >"$home/hidden" <<'PY' ||
import sys

widgets = [tuple(map(int, line.split()[1:])) for line in open(sys.argv[1]) if line.strip()]
band = int(sys.argv[2])
hidden = []
for index, (x, y, w, h) in enumerate(widgets):
    above = widgets[index + 1:]
    covered = 0
    for py in range(y, y + min(band, h)):
        # The stretches of this pixel row that the widgets above cover, merged.
        spans = sorted((max(ax, x), min(ax + aw, x + w)) for ax, ay, aw, ah in above
                       if ay <= py < ay + ah and ax < x + w and x < ax + aw)
        end = x
        for left, right in spans:
            covered += max(0, right - max(left, end))
            end = max(end, right)
    if covered:
        hidden.append(f"widget {index + 1} of {len(widgets)} ({w}x{h} at {x},{y}): {covered} of its "
                      f"{w * min(band, h)} header pixels under the {len(above)} stacked above it")
print("\n".join(hidden))
sys.exit(1 if hidden else 0)
PY
        fail "$1: $(cat "$home/hidden")"
    echo "ok: $1: every widget's whole header is in sight ($(wc -l <"$home/stacked") widgets)"
}
