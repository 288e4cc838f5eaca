#pragma once

#include "cli/CLICommands.h"
#include "support/FakeClock.h"

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::test {

/// Records every wait instead of sleeping, and moves its clock by it.
class RecordingSleeper : public Sleeper
{
public:
    void sleepFor(std::chrono::nanoseconds duration, const CancelToken&) override
    {
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(duration));
        clock.advance(duration);
    }

    std::vector<std::chrono::milliseconds> waits;
    FakeClock clock;
};

/// What one in-process run of the command line printed and ended with.
struct CLIRun
{
    std::optional<std::int32_t> code;
    std::string out;
    std::string err;
    std::vector<std::chrono::milliseconds> waits;
};

/// Runs the dispatcher with the words after the executable's path and captures both streams.
inline CLIRun runCLI(const std::vector<std::string>& arguments,
                     CLIHandlerTable handlers = CLICommands::builtInHandlers())
{
    std::ostringstream out;
    std::ostringstream err;
    RecordingSleeper sleeper;
    CLIContext context{out, err, sleeper, std::move(handlers), &sleeper.clock};
    CLIRun run;
    run.code = CLICommands::run(arguments, context);
    run.out = out.str();
    run.err = err.str();
    run.waits = sleeper.waits;
    return run;
}

} // namespace korvane::test
