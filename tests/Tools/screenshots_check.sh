#!/usr/bin/env bash
# scripts/screenshots, run on the built tree into a temporary folder: it ends well, every scene it offers for
# review is a PNG that is not empty, in light and dark, the main window and Quick Entry at their sizes, it
# prints nothing, and nothing it started (Xvfb, session buses, the application) outlives it. Fails, never skips, when a tool it needs is missing.
set -euo pipefail
source_dir=$1
build_dir=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

# Every process the script starts inherits this mark, also those that leave its process group (a forked
# session bus): whichever still carries it afterwards outlived the script.
mark="VARNIK_SCREENSHOTS_CHECK=$$-$RANDOM"
status=0
env "$mark" VARNIK_SCREENSHOTS_BUILT=1 VARNIK_BUILD_DIR="$build_dir" "$source_dir/scripts/screenshots" "$out/shots" \
    >"$out/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$out/run.log"; fail "scripts/screenshots ended with status $status"; }
echo "ok: scripts/screenshots ended well"

left=()
for environ in /proc/[0-9]*/environ; do
    # A process that ends meanwhile takes its file with it: quiet before the file is opened.
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "$mark"; then
        pid=${environ#/proc/}
        left+=("${pid%/environ}: $(tr '\0' ' ' 2>/dev/null <"/proc/${pid%/environ}/cmdline")")
    fi
done
[ ${#left[@]} -eq 0 ] || { printf '  %s\n' "${left[@]}"; fail "processes scripts/screenshots started are still running"; }
echo "ok: nothing it started is left running"

expected=(main-data-unavailable widget-medium-unavailable widget-edit-unavailable)
for appearance in light dark; do
    expected+=("main-$appearance-900x600" "main-$appearance-minimum" "widget-medium-board-missing-$appearance")
    for pane in general quickEntry notifications desktop iCloud data; do expected+=("settings-$pane-$appearance"); done
    for scene in small medium large extra-large edit; do expected+=("widget-$scene-$appearance"); done
    for scene in sidebar search search-selection archived upcoming completed quick-entry-todo quick-entry-text \
        quick-entry-schedule desktop-board; do
        expected+=("$scene-$appearance")
    done
done
missing=()
for name in "${expected[@]}"; do
    [ -s "$out/shots/$name.png" ] || missing+=("$name.png")
done
# The scenes tests draw: their names vary with the scenes, so at least one of each in light and dark.
for prefix in board- entry-rows- editor- archived-options-menu- desktop-board-ticked-; do
    for appearance in light dark; do
        found=0
        for file in "$out/shots/$prefix"*"$appearance"*.png; do [ -s "$file" ] && found=1; done
        [ "$found" -eq 1 ] || missing+=("$prefix…$appearance….png")
    done
done
[ ${#missing[@]} -eq 0 ] || { printf '  %s\n' "${missing[@]}"; fail "scenes missing or empty"; }
echo "ok: every scene is written, light and dark"

# Drawn at the size the name says, or the application gives the window on a screen with room for it.
sizes=(main-light-900x600=900x600 main-dark-900x600=900x600 main-data-unavailable=900x600)
for appearance in light dark; do
    for scene in quick-entry-todo quick-entry-text quick-entry-schedule; do sizes+=("$scene-$appearance=960x634"); done
done
wrong=()
for entry in "${sizes[@]}"; do
    name=${entry%=*}
    size=$(python3 -c 'import struct, sys; print("%dx%d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:]))' \
        "$out/shots/$name.png")
    [ "$size" = "${entry#*=}" ] || wrong+=("$name.png is $size, not ${entry#*=}")
done
[ ${#wrong[@]} -eq 0 ] || { printf '  %s\n' "${wrong[@]}"; fail "scenes at another size"; }
echo "ok: the main window and Quick Entry are drawn at their sizes"
# A run that went well says nothing.
[ ! -s "$out/run.log" ] || { cat "$out/run.log"; fail "scripts/screenshots went well but printed the lines above"; }
echo "ok: a run that went well prints nothing"
echo "1 passed, 0 failed"
