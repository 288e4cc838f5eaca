#!/usr/bin/env bash
# Fails, naming the lines, when the program or a test changes the process environment. glibc's setenv
# is not safe while another thread reads the environment, and a test has threads running (the pool,
# the store's worker, a fake store): tests set variables in the overlay the program reads them through
# (src/models/Environment.h, test::ScopedEnv). The one place allowed is the Qt tests' main, which sets
# the folders Qt itself reads before the application object starts any thread.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

folders=(src tests)
allowed='^tests/support/QtTestMain\.cpp:'
pattern='(^|[^A-Za-z0-9_])(setenv|unsetenv|putenv|clearenv|qputenv|qunsetenv)[[:space:]]*\('
if grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" | grep -vE "$allowed"; then
    echo "check-environment-writes: the lines above change the process environment; set the variable" \
        "with test::ScopedEnv (or Environment::overrideValue) instead" >&2
    exit 1
fi
echo "check-environment-writes: ${folders[*]} leave the process environment alone"
