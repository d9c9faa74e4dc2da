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
