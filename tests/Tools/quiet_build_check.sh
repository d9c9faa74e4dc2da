#!/usr/bin/env bash
# scripts/run's build step (build_quietly in scripts/build_settings.sh) on a small project configured like
# Varnik's (Ninja, source files globbed with CONFIGURE_DEPENDS): the first build says so and shows its lines,
# a build with nothing to do prints nothing at all, a changed file and a new file build and show again, and a
# failing build shows the compiler's error.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $1"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/src"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(quiet C)
file(GLOB sources CONFIGURE_DEPENDS src/*.c)
add_executable(quiet ${sources})
CMAKE
printf 'int helper(void) { return 1; }\n' >"$work/project/src/helper.c"
printf 'int helper(void);\nint main(void) { return helper() - 1; }\n' >"$work/project/src/main.c"

cd "$work/project"
source "$checkout/scripts/build_settings.sh"
cmake -S . -B "$build_dir" -G Ninja >/dev/null

build() { build_quietly "Building." quiet >"$work/out" 2>&1; }
build || fail "the first build failed: $(cat "$work/out")"
head -n1 "$work/out" | grep -qx 'Building\.' || fail "the first build did not say so: $(cat "$work/out")"
grep -q 'Linking' "$work/out" || fail "the first build showed no lines: $(cat "$work/out")"
echo "ok: the first build says so and shows its lines"

for round in 1 2; do
    build || fail "a build with nothing to do failed: $(cat "$work/out")"
    [ ! -s "$work/out" ] || fail "a build with nothing to do (round $round) printed: $(cat "$work/out")"
done
echo "ok: a build with nothing to do prints nothing"

printf 'int helper(void) { return 1 + 0; }\n' >"$work/project/src/helper.c"
build || fail "the build of a changed file failed: $(cat "$work/out")"
grep -q 'Building' "$work/out" || fail "the build of a changed file showed nothing: $(cat "$work/out")"
build && [ ! -s "$work/out" ] || fail "the build after it printed: $(cat "$work/out")"
echo "ok: a changed file builds and shows, the build after it is quiet"

# A new file is seen only once the folders are checked, when the dry run has found nothing to do.
printf 'int extra(void) { return 2; }\n' >"$work/project/src/extra.c"
build || fail "the build of a new file failed: $(cat "$work/out")"
grep -q 'extra\.c' "$work/out" || fail "the build of a new file did not show it: $(cat "$work/out")"
echo "ok: a new file builds and shows"

printf 'int helper(void) { return nothing; }\n' >"$work/project/src/helper.c"
if build; then fail "a broken file built"; fi
grep -q 'nothing' "$work/out" || fail "the failing build did not show the error: $(cat "$work/out")"
echo "ok: a failing build shows its error"
echo "1 passed, 0 failed"
