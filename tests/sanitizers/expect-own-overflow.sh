#!/usr/bin/env bash
# Runs the sanitizer build's overflow probe (OwnOverflowProbe.cpp) and passes only when it started
# its application, which the suppressed report would have stopped, and AddressSanitizer then stopped
# it at its own strndup.
#
#   tests/sanitizers/expect-own-overflow.sh PROBE
set -uo pipefail

output="$("$@" 2>&1)"
status=$?
printf '%s\n' "$output"
if ! grep -q "^started on xcb" <<<"$output"; then
    echo "expect-own-overflow: the probe did not start its application on xcb" >&2
    exit 1
fi
if [ "$status" -eq 0 ] || ! grep -q "ERROR: AddressSanitizer: heap-buffer-overflow" <<<"$output"; then
    echo "expect-own-overflow: the probe's own overflow was not reported (exit code $status)" >&2
    exit 1
fi
if ! grep -A3 "ERROR: AddressSanitizer" <<<"$output" | grep -q "strndup"; then
    echo "expect-own-overflow: the report is not the probe's strndup" >&2
    exit 1
fi
echo "expect-own-overflow: the probe's own overflow was reported"
