// The command line's words, one per line: parsed or refused with CLIError.
#include "FuzzInput.h"
#include "cli/CLIError.h"
#include "cli/CLIOptions.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto words = fuzz::lines(fuzz::text(data, size));
    try {
        // CLIError is the one refusal expected here; another exception would leave the function
        // and stop the fuzzer.
        const auto parsed = CLICommands::Options::parse(words);
        (void)parsed;
    } catch (const CLIError&) {
    }
    // A one-line input also goes straight to the two value readers, in separate try blocks so that
    // a refusal by number still lets year see the word.
    if (words.size() == 1) {
        try {
            (void)CLICommands::Options::number("--min-drop", words.front());
        } catch (const CLIError&) {
        }
        try {
            (void)CLICommands::Options::year("--released-after", words.front());
        } catch (const CLIError&) {
        }
    }
    return 0;
}
