# Sourced by the bench/<name> scripts: builds the 64-bit release tree they need and gives them a
# Wine prefix of their own (kept in build/bench-wine between runs).
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_build TARGET...: configures build/bench-x86_64 once (Release) and builds the targets. The
# benchmarks come with BUILD_TESTING, so it is on; only the named targets are built. The timing
# benchmarks run without the test build's arithmetic traps; with BENCH_TRAPS=1 (the hostile-input
# benches, which look for faults, not speed) the tree is build/bench-traps-x86_64 and traps them.
bench_build() {
    "$bench_root/scripts/setup"
    local dir="$bench_root/build/bench-x86_64" traps=OFF
    if [ "${BENCH_TRAPS:-0}" = 1 ]; then
        dir="$bench_root/build/bench-traps-x86_64"
        traps=ON
    fi
    # (configured again when an older tree was made without testing or with other traps)
    if [ ! -f "$dir/build.ninja" ] || ! grep -qx "BUILD_TESTING:BOOL=ON" "$dir/CMakeCache.txt" \
        || ! grep -qx "TARNWICK_TRAP_UNDEFINED:BOOL=$traps" "$dir/CMakeCache.txt"; then
        cmake -S "$bench_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
            -DTARNWICK_TRAP_UNDEFINED=$traps \
            -DCMAKE_TOOLCHAIN_FILE="$bench_root/cmake/toolchain-x86_64.cmake" \
            -DTARNWICK_DEPS_DIR="$bench_root/build/_deps" >/dev/null || return 1
    fi
    cmake --build "$dir" -j "$(nproc)" --target "$@" >/dev/null || return 1
    bench_bin="$dir/bin"
}

# bench_wine: prepares the prefix and starts a persistent server (stopped when the script exits).
bench_wine() {
    . "$bench_root/scripts/lib/wine-env.sh"
    tarnwick_wine_env "$bench_root/build/bench-wine"
    tarnwick_wine_start_server
    trap tarnwick_wine_stop_server EXIT
}
