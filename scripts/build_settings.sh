# Sourced by scripts/run and scripts/test: both configure and build the same way, so either one reuses the
# other's build folder and compiler cache, also from a clone at another path.

build_dir=${VARNIK_BUILD_DIR:-build}
# Paths relative to the checkout, so a fresh clone elsewhere still hits the compiler cache.
export CCACHE_BASEDIR="$PWD"
# Debug info names the build folder; leaving it out of the hash lets a fresh clone reuse earlier objects.
export CCACHE_NOHASHDIR=true

# Configures $build_dir. Line tables only (-g1): backtraces name the lines, and the build folder stays a
# fraction of full debug information's size.
configure_build() {
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        "${launcher[@]}"
}

# Builds the given targets of $build_dir, printing nothing when there is nothing to build: ninja checks the
# globbed source folders on every build and says there was no work, which is no news. (Its dry run cannot
# tell: it stops at that check.) Any other line means work or trouble: `announcement` comes before the first
# one, and they all show as they come.
build_quietly() { # announcement, target...
    local announcement=$1
    shift
    cmake --build "$build_dir" --target "$@" 2>&1 |
        awk -v announcement="$announcement" '
            /^\[[0-9]+\/[0-9]+\] Re-checking globbed directories\.\.\.$/ || /^ninja: no work to do\.$/ { next }
            !said { print announcement; said = 1 }
            { print; fflush() }'
    return "${PIPESTATUS[0]}"
}
