#!/usr/bin/env bash
# Whole-command benchmark of the command line's local reads: builds a release tree, writes a store of
# 1,000 watched apps, 100,000 in-app purchase prices and 5,000 chart snapshots into temporary XDG
# folders, and times `korvane --version` (against a bare C++ program), `korvane watchlist --json` and
# `korvane purchase-history <id> --json`. Uses hyperfine when it is installed, else a timed loop.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
runs="${KORVANE_BENCH_RUNS:-200}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target korvane korvane-make-local-store korvane-bare-program >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export LANG=en_US.UTF-8 TZ=UTC
"$build/bench/korvane-make-local-store" >/dev/null

korvane="$build/src/korvane"
commands=(
    "$build/bench/korvane-bare-program"
    "$korvane --version"
    "$korvane watchlist --json"
    "$korvane purchase-history 1000000000 --json"
)

if command -v hyperfine >/dev/null; then
    hyperfine --shell=none --warmup 10 --runs "$runs" "${commands[@]}"
    exit 0
fi

for command in "${commands[@]}"; do
    read -r -a words <<<"$command"
    for _ in 1 2 3 4 5; do "${words[@]}" >/dev/null || true; done
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "${words[@]}" >/dev/null || true; done
    end=$(date +%s%N)
    awk -v ns="$((end - start))" -v n="$runs" -v c="$command" 'BEGIN { printf "%8.2f ms  %s\n", ns / n / 1e6, c }'
done
