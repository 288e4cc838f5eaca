#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing on Debian 12, then configure and build.
set -euo pipefail

KORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KORVANE_BUILD_DIR="${KORVANE_BUILD_DIR:-$KORVANE_ROOT/build}"

KORVANE_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache lld clang-format
    libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev zlib1g-dev libplist-dev libicu-dev
    libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev libsimdjson-dev
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-image-formats-plugins qcoro-qt6-dev
    dbus-daemon poppler-utils
    # The tests of window placement, frames and activation run under a virtual display with a window
    # manager (tests/support/with-window-manager.sh), some with a system tray beside it.
    xvfb openbox x11-utils trayer
    # Storefront flags are emoji: without a colour emoji font they draw as empty boxes.
    fonts-noto-color-emoji
)

# Only for the fuzz build (KORVANE_FUZZ): clang with its libFuzzer and sanitizer runtimes.
KORVANE_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

korvane_missing_packages() {
    local missing=()
    for package in "${KORVANE_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    echo "${missing[@]:-}"
}

# Installs what the build needs; extra package names (such as the fuzz build's) may follow.
korvane_install_dependencies() {
    local missing
    missing="$(korvane_missing_packages "$@")"
    if [ -z "$missing" ]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: $missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

korvane_build() {
    # CI builds exactly what a user's run.sh and test.sh build, each source compiled on its own, so a
    # file that does not compile by itself fails CI as it would fail a fresh clone. Only -Werror is
    # CI's: it is stricter, never more lenient. Nobody debugs this build: without debug information it
    # builds about a quarter faster.
    local werror=OFF
    if [ "${CI:-}" = "true" ]; then
        werror=ON
    fi
    cmake -S "$KORVANE_ROOT" -B "$KORVANE_BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE="${KORVANE_BUILD_TYPE:-RelWithDebInfo}" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DKORVANE_UNITY_BUILD=OFF \
        -DKORVANE_WERROR="$werror" "$@" >/dev/null
    cmake --build "$KORVANE_BUILD_DIR" --parallel "$(nproc)"
}

# What test.sh builds and runs: the program, its tests and the benchmarks.
korvane_build_tests() {
    korvane_build -DKORVANE_BUILD_TESTS=ON -DKORVANE_BUILD_BENCH=ON "$@"
}

# Installs clang's fuzzing tools when missing, then configures and builds the fuzz targets with
# libFuzzer, AddressSanitizer and UBSan in their own folder.
korvane_build_fuzzers() {
    korvane_install_dependencies "${KORVANE_FUZZ_PACKAGES[@]}"
    local folder="${KORVANE_FUZZ_BUILD_DIR:-$KORVANE_ROOT/build-fuzz}"
    cmake -S "$KORVANE_ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++-14 -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF "$@" >/dev/null
    cmake --build "$folder" --parallel "${KORVANE_JOBS:-$(nproc)}" --target korvane_fuzzers
}
