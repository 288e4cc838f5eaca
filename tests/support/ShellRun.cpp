/*
 * Starts a shell child with its standard output on a pipe, reads the pipe to its end, then reaps
 * the child for its status.
 */
#include "support/ShellRun.h"

#include "support/ChildEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korvane::test {

int ShellRun::exitCode() const
{
    // A line ending in "exit 3" gives 3; a signal's kill, or the initial status of -1 when nothing
    // started, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ShellRun ShellRun::of(const std::string& line)
{
    ShellRun run;
    int ends[2] = {-1, -1};
    // Close-on-exec drops both ends in the child, while the copy made on its standard output stays
    // open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string shell = "/bin/sh";
    std::string option = "-c";
    std::string command = line;
    std::vector<char*> arguments = {shell.data(), option.data(), command.data(), nullptr};
    ChildEnvironment environment;
    pid_t child = -1;
    const int started = ::posix_spawn(&child, shell.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (started == 0) {
        char buffer[4096];
        ssize_t read = 0;
        // The end comes only once no write end is open, so the parent's must be closed before this
        // loop. An interrupted read is retried and appends nothing.
        while ((read = ::read(ends[0], buffer, sizeof buffer)) > 0 || (read < 0 && errno == EINTR)) {
            run.out.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(read, 0)));
        }
        // Waiting before reading could hang: a child that fills the pipe blocks until someone
        // reads.
        while (::waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(ends[0]);
    return run;
}

} // namespace korvane::test
