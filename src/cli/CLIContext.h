#pragma once

#include "platform/Clock.h"
#include "platform/Sleeper.h"

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace korvane {

/// What a command hands back: its whole output text (no final line feed) and its exit code.
struct CLIResult
{
    std::string text;
    std::int32_t exitCode = 0;
};

struct CLIContext;

/// One command: takes the words after its command word (retry options removed) and returns its
/// result, or throws; whatever it throws is mapped to a `CLIError` by the frame.
using CLIHandler = std::function<CLIResult(CLIContext& context, const std::vector<std::string>& arguments)>;

/// Command word to handler.
using CLIHandlerTable = std::map<std::string, CLIHandler, std::less<>>;

/// Where one run of the command line writes, how it waits, and which handlers it knows.
struct CLIContext
{
    std::ostream& out;
    std::ostream& err;
    Sleeper& sleeper;
    CLIHandlerTable handlers;
    /// What the store clients' request window reads, moved by `sleeper`'s waits; the steady clock when null.
    const Clock* clock = nullptr;
    /// False when the run was told to fail fast ("--no-retry", "--retry 0"): the store clients ask each
    /// request once, a time-out and a server's error included.
    bool retries = true;
    /// Writes out and closes the process's standard output behind `out`: the first failure of a write or of
    /// the close, or no error. Null when `out` is no file (the frame then checks the stream alone).
    std::function<std::error_code()> finishOutput = nullptr;
};

} // namespace korvane
