/*
 * Turns the process arguments into one command run and an exit code. Help, version and unknown
 * words are answered directly; any other command has its retry options taken out, then runs
 * through dispatch in a loop that waits and tries again only after a rate limit. At the end the
 * output is flushed and closed, and a failure there replaces the command's own exit code. An empty
 * result means the arguments were no command line, and then nothing has been written or closed.
 */
#include "cli/CLICommands.h"

#include "cli/CLICommandTable.h"
#include "cli/CLIError.h"
#include "cli/CLIHelp.h"
#include "cli/CLIStandardOutput.h"
#include "models/UnicodeText.h"
#include "models/WholeNumber.h"

#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace korvane::CLICommands {

namespace {

constexpr std::string_view kEndOfOptions = "--";

// Text from a damaged store may hold invalid UTF-8: it is written with U+FFFD in its place, as the
// JSON output does. Whichever field brought a control that a terminal acts on, it is not written; the
// JSON output has them escaped already.
void writeText(std::ostream& stream, const std::string& text)
{
    const std::string shown = UnicodeText::withoutActingControls(text);
    stream.write(shown.data(), static_cast<std::streamsize>(shown.size()));
    stream.flush();
}

// True when one of `wanted` is given as an option: before `--`, after which every word is a term.
bool hasOption(const std::vector<std::string>& words, std::initializer_list<std::string_view> wanted)
{
    // Without a `--` the search ends at words.end(), so every word is looked at.
    const auto optionsEnd = std::find(words.begin(), words.end(), kEndOfOptions);
    return std::any_of(words.begin(), optionsEnd, [&](const std::string& word) {
        return std::find(wanted.begin(), wanted.end(), word) != wanted.end();
    });
}

CLIError retryError()
{
    return CLIError(CLIError::Code::validation, "--retry takes a number from 0 to 5.", {"--retry 3", "--no-retry"});
}

// `attempt` counts from 0, so the first wait is 20 seconds and each later one 45. With the default
// of two retries a run waits 65 seconds at most.
std::chrono::seconds retryWait(int attempt)
{
    return attempt == 0 ? kFirstRetryWait : kLaterRetryWait;
}

} // namespace

// The match is exact and case-sensitive. "help" counts as a command although it has no handler.
bool isCommand(std::string_view word)
{
    const auto commands = commandTable();
    return std::any_of(commands.begin(), commands.end(),
                       [&](const CLICommand& command) { return command.name == word; });
}

namespace {

// A run's answer that did not reach its reader is a failure of the run, whatever the command returned.
std::int32_t checkedOutput(CLIContext& context, std::int32_t code, bool json)
{
    // The stream is flushed before finishOutput closes the descriptor behind it; text still
    // buffered after the close would be lost.
    context.out.flush();
    const std::error_code failure = context.finishOutput ? context.finishOutput() : std::error_code();
    // The stream's own state is tested too, which is the only check when finishOutput is null.
    if (!failure && context.out) {
        return code;
    }
    const CLIError error(CLIError::Code::internalFailure,
                         "Could not write to standard output" + (failure ? ": " + failure.message() : "") + ".");
    error.report(context.err, json);
    return exitCode(error.code());
}

// Gives no code for an empty command line or an unknown first word with a leading dash. An unknown
// word without a dash, the empty word included, is an error with code 2.
std::optional<std::int32_t> commandLineCode(const std::vector<std::string>& arguments, CLIContext& context)
{
    if (arguments.empty()) {
        return std::nullopt;
    }
    const std::string& first = arguments.front();
    if (first.starts_with("-")) {
        if (first == "-h" || first == "--help") {
            usage(context.out, std::nullopt);
            return 0;
        }
        if (first == "-v" || first == "--version") {
            writeText(context.out, versionLine() + "\n");
            return 0;
        }
        return std::nullopt;
    }
    if (!isCommand(first)) {
        writeText(context.err,
                  "korvane: unknown command '" + first + "'.\nRun 'korvane help' for the commands that exist.\n");
        return 2;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (first == "help") {
        usage(context.out, rest.empty() ? std::nullopt : std::optional<std::string_view>(rest.front()));
        return 0;
    }
    // Tested before the retry options are parsed, so "search --retry 9 --help" prints the help and
    // not an error about the number.
    if (hasOption(rest, {"--help", "-h"})) {
        usage(context.out, first);
        return 0;
    }
    // Worked out before retryCount may throw, so that a bad --retry is also reported in the form
    // the caller asked for. The option stays in the words for the command to read.
    const bool json = hasOption(rest, {"--json", "--agent"});
    RetrySetting retry;
    try {
        retry = retryCount(rest);
    } catch (...) {
        const CLIError error = CLIError::from(std::current_exception());
        error.report(context.err, json);
        return exitCode(error.code());
    }
    context.retries = retry.count > 0;
    return runWithRetry(context, first, retry.words, retry.count, json);
}

} // namespace

std::optional<std::int32_t> run(const std::vector<std::string>& arguments, CLIContext& context)
{
    const auto code = commandLineCode(arguments, context);
    if (!code) {
        return std::nullopt;
    }
    // Skipping the first word is valid here: a code is present only when there was at least one
    // argument.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    return checkedOutput(context, *code, hasOption(rest, {"--json", "--agent"}));
}

std::optional<std::int32_t> run(int argc, char** argv)
{
    CLIStandardOutput::reserveStandardDescriptors();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    // The stream and the finishOutput callback both refer to `output`, so it is declared first and
    // destroyed last.
    CLIStandardOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    CLIContext context{out, std::cerr, ThreadSleeper::shared(), builtInHandlers()};
    context.finishOutput = [&output] {
        return output.finish();
    };
    return run(arguments, context);
}

RetrySetting retryCount(const std::vector<std::string>& words)
{
    RetrySetting setting;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == kEndOfOptions) {
            // The command reads `--` and the terms after it as they were given.
            setting.words.insert(setting.words.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
            break;
        }
        if (words[i] == "--no-retry") {
            setting.count = 0;
        } else if (words[i] == "--retry") {
            // The next word is always taken as the value, even if it looks like an option:
            // "--retry --no-retry" throws. So does a --retry at the end of the words.
            const auto value = i + 1 < words.size() ? parseWholeNumber(words[i + 1]) : std::nullopt;
            if (!value || *value < 0 || *value > 5) {
                throw retryError();
            }
            setting.count = static_cast<int>(*value);
            // Steps over the value, which would otherwise be handed to the command as a term.
            ++i;
        } else {
            setting.words.push_back(words[i]);
        }
    }
    return setting;
}

CLIResult dispatch(CLIContext& context, std::string_view command, const std::vector<std::string>& arguments)
{
    const auto handler = context.handlers.find(command);
    if (handler == context.handlers.end() || !handler->second) {
        throw CLIError(CLIError::Code::internalFailure, "The " + std::string(command) + " command is not available.");
    }
    return handler->second(context, arguments);
}

std::int32_t runWithRetry(CLIContext& context, std::string_view command, const std::vector<std::string>& arguments,
                          int retryCount, bool json)
{
    // A negative count works as 0, meaning one try. A limit of 2 allows three tries, with
    // `attempt` running from 0 to 2.
    const int limit = std::max(0, retryCount);
    for (int attempt = 0;; ++attempt) {
        try {
            const CLIResult result = dispatch(context, command, arguments);
            // Reached only once the handler has returned, so a try that ended in a rate limit
            // leaves nothing on standard output.
            writeText(context.out, result.text + "\n");
            return result.exitCode;
        } catch (...) {
            const CLIError error = CLIError::from(std::current_exception());
            // Other errors end the run at once; a rate limit does so only when the last try is
            // used up.
            if (error.code() != CLIError::Code::rateLimited || attempt == limit) {
                error.report(context.err, json);
                return exitCode(error.code());
            }
            const auto wait = retryWait(attempt);
            // The number shown is that of the coming try: after the first failure with two retries
            // it reads "2 of 3". The line goes to the error stream, which keeps JSON on standard
            // output intact.
            writeText(context.err, "korvane: Apple is rate limiting; waiting " + std::to_string(wait.count()) +
                                       "s, then retrying (" + std::to_string(attempt + 2) + " of " +
                                       std::to_string(retryCount + 1) + ")\n");
            context.sleeper.sleepFor(wait, CancelToken());
        }
    }
}

CLIHandlerTable builtInHandlers()
{
    CLIHandlerTable table;
    for (const CLICommand& command : commandTable()) {
        // Leaves out "help", so dispatching that word would throw the "not available" error.
        if (command.handler != nullptr) {
            table.emplace(command.name, command.handler);
        }
    }
    return table;
}

} // namespace korvane::CLICommands
