#pragma once

#include <string>

namespace korvane::test {

/// What a shell line printed on standard output, and how it ended (as waitpid tells).
struct ShellRun
{
    int status = -1;
    std::string out;

    /// The exit code, or -1 when the line did not end by itself.
    int exitCode() const;

    /// Runs `line` with /bin/sh in the environment `ChildEnvironment` gives, as popen would in the
    /// process environment: what the test set through `ScopedEnv`, `TempXdg` and `LocaleGuard` reaches it.
    static ShellRun of(const std::string& line);
};

} // namespace korvane::test
