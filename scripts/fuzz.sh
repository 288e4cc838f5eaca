#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and fuzzes one of them.
#   scripts/fuzz.sh                    build only
#   scripts/fuzz.sh keyed_archive 600  fuzz a target for 600 seconds, starting from its corpus
# New inputs go to build-fuzz/corpus/<target>, crashes to build-fuzz/crashes/<target>; the committed
# corpus in tests/fuzz/corpus is only read.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
korvane_build_fuzzers
if [ $# -eq 0 ]; then
    exit 0
fi
target="$1"
seconds="${2:-600}"
shift $(($# < 2 ? $# : 2))
folder="${KORVANE_FUZZ_BUILD_DIR:-$KORVANE_ROOT/build-fuzz}"
mkdir -p "$folder/corpus/$target" "$folder/crashes/$target"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$folder/tests/fuzz/korvane_fuzz_$target" -max_total_time="$seconds" -jobs=1 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$folder/crashes/$target/" "$@" "$folder/corpus/$target" "$KORVANE_ROOT/tests/fuzz/corpus/$target"
