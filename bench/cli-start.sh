#!/usr/bin/env bash
# Whole-command benchmark of the command line's start, side by side in one hyperfine run: a bare C++
# program printing the version line, `korvane --version`, `korvane watchlist --json` on a store of
# 1,000 watched apps, and `korvane info <id> --json` against the fake store on loopback; next to the
# last, a Node.js process that loads the npm App Store scraper and looks the same app up against the
# same fake store (installed into a temporary folder; left out when npm cannot install it). Then
# lists how many libraries each command maps, and whether any of them is Qt's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BENCH_BUILD_DIR:-$root/build-bench}"
runs="${KORVANE_BENCH_RUNS:-200}"
scraper="app-store-scraper@0.18.0"

if ! command -v hyperfine >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends hyperfine >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target korvane korvane_ui korvane-make-local-store korvane-bare-program \
    korvane-serve-fake-store >/dev/null

work="$(mktemp -d)"
cleanup() {
    exec 3>&- || true
    wait || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export LANG=en_US.UTF-8 TZ=UTC
"$build/bench/korvane-make-local-store" >/dev/null

# The fake store serves while the script holds its standard input open.
mkfifo "$work/store-input"
"$build/bench/korvane-serve-fake-store" <"$work/store-input" >"$work/store" &
exec 3>"$work/store-input"
for _ in $(seq 100); do
    [ "$(wc -l <"$work/store")" -ge 2 ] && break
    sleep 0.1
done
url="$(sed -n 1p "$work/store")"
trackId="$(sed -n 2p "$work/store")"
[ -n "$url" ] || { echo "the fake store did not start" >&2; exit 1; }
export KORVANE_SEARCH_URL="$url" KORVANE_WEB_URL="$url" KORVANE_PRICE_DATA_URL="$url" KORVANE_FAKE_STORE="$url"

korvane="$build/src/korvane"
commands=(
    "$build/bench/korvane-bare-program"
    "$korvane --version"
    "$korvane watchlist --json"
    "$korvane info $trackId --json --no-retry"
)
if command -v npm >/dev/null && command -v node >/dev/null &&
    npm install --prefix "$work/npm" --no-audit --no-fund --silent "$scraper" >/dev/null 2>&1; then
    export NODE_PATH="$work/npm/node_modules"
    if node "$root/bench/tools/scraper-lookup.js" "$trackId" >/dev/null; then
        commands+=("node $root/bench/tools/scraper-lookup.js $trackId")
    else
        echo "the scraper could not look the app up against the fake store; our side alone" >&2
    fi
else
    echo "npm could not install $scraper; our side alone" >&2
fi

for command in "${commands[@]:1:3}"; do
    read -r -a words <<<"$command"
    LD_DEBUG=libs "${words[@]}" 2>"$work/trace" >/dev/null || true
    libraries="$(grep -c "calling init: " "$work/trace" || true)"
    qt="$(grep -o "libQt6[A-Za-z]*" "$work/trace" | sort -u | tr '\n' ' ' || true)"
    printf '%3s libraries mapped, Qt: %-5s %s\n' "$libraries" "${qt:-none}" "${command#"$build/"}"
done

hyperfine --shell=none --warmup 10 --runs "$runs" "${commands[@]}"
