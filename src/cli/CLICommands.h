#pragma once

#include "cli/CLIContext.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace korvane::CLICommands {

/// The wait before the first retry after a rate limit, and before every later one.
inline constexpr std::chrono::seconds kFirstRetryWait{20};
inline constexpr std::chrono::seconds kLaterRetryWait{45};
inline constexpr int kDefaultRetryCount = 2;

bool isCommand(std::string_view word);

/// The command line's answer to the process arguments (those after the executable's path): no code
/// when they are no command-line invocation (the windowed application starts), else the exit code,
/// after the command has run and printed.
std::optional<std::int32_t> run(const std::vector<std::string>& arguments, CLIContext& context);

/// `run` for the process: real standard output and error, real sleeps, the built-in handlers.
std::optional<std::int32_t> run(int argc, char** argv);

struct RetrySetting
{
    int count = kDefaultRetryCount;
    std::vector<std::string> words;
};

/// Takes "--retry <0-5>" and "--no-retry" out of the words (the last one wins); throws `CLIError`.
RetrySetting retryCount(const std::vector<std::string>& words);

/// Runs the handler of a command with its words; its errors pass through unchanged.
CLIResult dispatch(CLIContext& context, std::string_view command, const std::vector<std::string>& arguments);

/// Runs a command, retrying after rate limits, prints its result or reports its error, and returns
/// the exit code.
std::int32_t runWithRetry(CLIContext& context, std::string_view command, const std::vector<std::string>& arguments,
                          int retryCount, bool json);

/// The handler of every command in the command table.
CLIHandlerTable builtInHandlers();

} // namespace korvane::CLICommands
