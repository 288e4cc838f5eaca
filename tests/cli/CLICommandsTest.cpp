/*
 * Runs the command line in-process through runCLI and compares the exit code, both output streams
 * and the recorded waits with exact expected values. Arguments are first sorted into three kinds:
 * not for the command line, answered at once with help or version, or passed to a command. For the
 * last kind, most tests replace the "search" handler with a list of steps that return a result or
 * throw, so retries and error reports can be checked without a real search. A counter owned by the
 * test tells how often the handler ran. One last test starts the built executable itself.
 */
#include "cli/CLICommands.h"

#include "CLIRunner.h"
#include "cli/CLICommandTable.h"
#include "cli/CLIError.h"
#include "cli/CLIHelp.h"
#include "support/ShellRun.h"
#include "support/TempXdg.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::runCLI;

TEST(CLICommandsTest, LeavesEverythingButCommandsToTheWindowedApplication)
{
    // The first word alone decides. In the third case "--json" comes first, so the run is left to
    // the window although a real command name follows it.
    const std::vector<std::vector<std::string>> cases = {{},     {"--json"},       {"--json", "search", "notes"},
                                                         {"-x"}, {"-psn_0_12345"}, {"--helpme"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const auto run = runCLI(arguments);
        // No code and two empty streams together mean the command line did not take the arguments.
        // Printing even a notice here would break a normal launch of the window.
        EXPECT_FALSE(run.code);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CLICommandsTest, AnswersHelpAndVersionAtOnce)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::optional<std::string> topic;
    };

    // A topic is used only when it names a command exactly. "Search" with a capital gives the
    // general help, and so does "help nonsense deals", because the word right after "help" is the
    // one that counts. After a command, -h or --help works at any position and wins over other
    // options: "versions --retry 9 -h" prints help instead of complaining that 9 is out of range.
    const std::vector<Case> cases = {
        {{"--help"}, std::nullopt},
        {{"-h", "search"}, std::nullopt},
        {{"help"}, std::nullopt},
        {{"help", "Search"}, std::nullopt},
        {{"help", "nonsense", "deals"}, std::nullopt},
        {{"help", "deals"}, "deals"},
        {{"search", "markdown", "-h"}, "search"},
        {{"deals", "--json", "--help"}, "deals"},
        {{"versions", "--retry", "9", "-h"}, "versions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto run = runCLI(c.arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, CLICommands::helpText(c.topic) + "\n");
        EXPECT_EQ(run.err, "");
    }
    // A version flag in first place settles the run, so the "search" behind it is neither run nor
    // reported.
    for (const auto* word : {"-v", "--version"}) {
        const auto run = runCLI({word, "search"});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, "korvane 1.2 (build 57)\n");
    }
}

TEST(CLICommandsTest, RejectsAWordThatNamesNoCommandInPlainText)
{
    // Command names are case-sensitive. The name is checked before the options are read, which is
    // why "--json" and "--agent" leave this report as plain text and the bad "--retry 9" in the
    // third case goes unmentioned.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"Search"}, {"nonsense", "--json"}, {"serach", "--agent", "--retry", "9"}}) {
        SCOPED_TRACE(arguments.front());
        const auto run = runCLI(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korvane: unknown command '" + arguments.front() +
                               "'.\nRun 'korvane help' for the commands that exist.\n");
    }
}

TEST(CLICommandsTest, ReadsTheRetryOptions)
{
    struct Case
    {
        std::vector<std::string> words;
        int count;
        std::vector<std::string> kept;
    };

    // Without an option the count is 2. When both options appear, the later one wins: "--retry 1
    // --no-retry" gives 0 and the reverse order gives 1. A sign is accepted as long as the value
    // stays within 0 to 5, so "+5" is 5 and "-0" is 0. The words that remain keep their order.
    const std::vector<Case> cases = {
        {{}, 2, {}},
        {{"notes", "--json"}, 2, {"notes", "--json"}},
        {{"--retry", "1", "--no-retry"}, 0, {}},
        {{"--no-retry", "--retry", "1"}, 1, {}},
        {{"a", "--retry", "+5", "b"}, 5, {"a", "b"}},
        {{"--retry", "0"}, 0, {}},
        {{"--retry", "-0", "x"}, 0, {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const auto setting = CLICommands::retryCount(c.words);
        EXPECT_EQ(setting.count, c.count);
        EXPECT_EQ(setting.words, c.kept);
    }
    // Each of these must end in the same error: a missing value, a number outside 0 to 5, text, a
    // fraction, a leading space, an empty value and a number too large for an integer. An option
    // after "--retry" does not count as its value either, so "--retry --no-retry" fails instead of
    // meaning 0.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"--retry"},
                                               {"--retry", "9"},
                                               {"--retry", "-1"},
                                               {"--retry", "two"},
                                               {"--retry", "1.5"},
                                               {"--retry", " 1"},
                                               {"--retry", ""},
                                               {"--retry", "99999999999999999999"},
                                               {"--retry", "--no-retry"}}) {
        SCOPED_TRACE(testing::PrintToString(words));
        try {
            CLICommands::retryCount(words);
            // Reached only when nothing was thrown. Without this line an accepted bad value would
            // pass the test unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const CLIError& error) {
            EXPECT_EQ(error.code(), CLIError::Code::validation);
            EXPECT_EQ(error.message(), "--retry takes a number from 0 to 5.");
            EXPECT_EQ(error.suggestions(), (std::vector<std::string>{"--retry 3", "--no-retry"}));
        }
    }
}

// A handler table where one command answers from a script: each call takes the next step.
CLIHandlerTable scripted(std::vector<std::function<CLIResult()>> steps, int& calls,
                         std::vector<std::string>* seenArguments = nullptr)
{
    // Starting from the built-in table leaves the other commands with their usual handlers; only
    // "search" is replaced.
    auto table = CLICommands::builtInHandlers();
    // The steps move into the handler, but the counter is held by reference and the argument list
    // by pointer. Both belong to the test and must outlive the run that uses this table.
    table["search"] = [steps = std::move(steps), &calls, seenArguments](CLIContext&,
                                                                        const std::vector<std::string>& arguments) {
        // Each call overwrites the list, so after a retry it holds what the last attempt received.
        if (seenArguments != nullptr) {
            *seenArguments = arguments;
        }
        // Once the script is used up, its last step repeats: with the single step rateLimited,
        // calls 0 to 5 all use index 0. The list must not be empty, since size() - 1 would then
        // wrap around and at() would throw.
        const auto& step = steps.at(std::min<std::size_t>(calls, steps.size() - 1));
        // Counted before the step runs, because a step that throws would otherwise never be
        // counted.
        ++calls;
        return step();
    };
    return table;
}

// Throws instead of returning, yet has the signature of a step, so it can be listed in scripted()
// next to lambdas that return a result.
CLIResult rateLimited()
{
    throw CLIError(CLIError::Code::rateLimited, "Apple is rate limiting this address (HTTP 429).",
                   {"Wait a minute, then run the same command again."});
}

TEST(CLICommandsTest, ABadRetryOptionIsReportedBeforeAnythingRuns)
{
    int calls = 0;
    auto run = runCLI({"search", "notes", "--retry", "9"}, scripted({[] {
                                                                        return CLIResult{"ran", 0};
                                                                    }},
                                                                    calls));
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvane: --retry takes a number from 0 to 5.\n  try: --retry 3\n  try: --no-retry\n");
    // The handler was never entered, so a mistyped option costs no request.
    EXPECT_EQ(calls, 0);

    // Here "--retry" is the last word and has no value. The report still comes as JSON, so
    // "--json" is honoured even when reading the retry options fails.
    run = runCLI({"search", "--json", "--retry"}, scripted({[] {
                                                               return CLIResult{"ran", 0};
                                                           }},
                                                           calls));
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, R"({
  "error": {
    "code": "VALIDATION",
    "message": "--retry takes a number from 0 to 5.",
    "suggestions": [
      "--retry 3",
      "--no-retry"
    ]
  }
}
)");
}

// After "--" every word is a term of the command: none asks for help, switches the output to JSON or
// sets the retries, and each reaches the command as given.
TEST(CLICommandsTest, WordsAfterTheEndOfOptionsAreTermsEverywhere)
{
    // The last entry puts a second "--" after the first. Only the first one ends the options; the
    // second is a term like any other.
    const std::vector<std::vector<std::string>> terms = {
        {"--help"}, {"-h"}, {"--json"}, {"--agent"}, {"--retry"}, {"--retry", "9"}, {"--no-retry"}, {"--", "-h"},
    };
    for (const auto& term : terms) {
        SCOPED_TRACE(testing::PrintToString(term));
        std::vector<std::string> words = {"search", "--country", "us", "--"};
        words.insert(words.end(), term.begin(), term.end());
        int calls = 0;
        std::vector<std::string> seen;
        const auto run = runCLI(words, scripted({[] {
                                                    return CLIResult{"ran", 0};
                                                }},
                                                calls, &seen));
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "ran\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(calls, 1);
        // Only the command name is removed. The handler receives the "--" as well, for example
        // {"--country", "us", "--", "--retry", "9"}, and needs it to tell terms from options.
        EXPECT_EQ(seen, std::vector<std::string>(words.begin() + 1, words.end()));
    }
}

// Whatever field of an answer or an error carries a control a terminal acts on, the run writes none:
// the text drops it, the JSON escapes it.
TEST(CLICommandsTest, NothingARunWritesCarriesAControlATerminalActsOn)
{
    // Mixes escape sequences, a bell, a lone lead byte of a UTF-8 sequence, the control U+009B in
    // its two-byte form and the direction override U+202E. The literal is split before "1m"
    // because a hex escape takes every hex digit that follows, so \x9B would swallow the 1.
    const std::string acting = "a\x1B]52;c;eA==\x07\xE2\x1B[2J\xC2\x9B"
                               "1m\u202Eb";
    // Only the control characters disappear; the printable rest of each sequence, such as "[2J",
    // stays as harmless-looking text. The lone byte becomes U+FFFD, written here as its three
    // bytes.
    const std::string shown = "a]52;c;eA==\xEF\xBF\xBD[2J1mb";

    struct Row
    {
        const char* label;
        std::function<CLIResult()> answer;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };

    // The error row puts the same text in the message and in a suggestion, since the report prints
    // each on a line of its own.
    const std::vector<Row> rows = {
        {"a text answer",
         [&] {
             return CLIResult{acting, 0};
         },
         {"search", "notes"},
         shown + "\n",
         ""},
        {"an error",
         [&]() -> CLIResult { throw CLIError(CLIError::Code::upstream, acting, {acting}); },
         {"search", "notes"},
         "",
         "korvane: " + shown + "\n  try: " + shown + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        int calls = 0;
        const auto run = runCLI(row.arguments, scripted({row.answer}, calls));
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
    }
    int calls = 0;
    const auto json =
        runCLI({"search", "notes", "--json"}, scripted({[&]() -> CLIResult {
                                                           throw CLIError(CLIError::Code::upstream, acting);
                                                       }},
                                                       calls));
    EXPECT_NE(json.err.find("\"message\": \"a\\u001b]52;c;eA==\\u0007\xEF\xBF\xBD\\u001b[2J\\u009b1m\\u202eb\""),
              std::string::npos)
        << json.err;
}

TEST(CLICommandsTest, RetriesARateLimitedCommandAfterTwentyThenFortyFiveSeconds)
{
    int calls = 0;
    std::vector<std::string> seen;
    // Two failures followed by a success use up exactly the two retries. The odd code 7 shows that
    // the handler's own exit code survives the retries.
    const auto run = runCLI({"search", "notes", "--retry", "2", "--json"}, scripted({rateLimited, rateLimited,
                                                                                     [] {
                                                                                         return CLIResult{"{}", 7};
                                                                                     }},
                                                                                    calls, &seen));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"notes", "--json"})) << "retry options are taken out";
    EXPECT_EQ(run.code, 7);
    EXPECT_EQ(run.out, "{}\n");
    // The notice counts attempts, not retries: two retries make three attempts, and the first wait
    // comes before attempt 2 of 3.
    EXPECT_EQ(run.err, "korvane: Apple is rate limiting; waiting 20s, then retrying (2 of 3)\n"
                       "korvane: Apple is rate limiting; waiting 45s, then retrying (3 of 3)\n");
    EXPECT_EQ(run.waits, (std::vector<std::chrono::milliseconds>{20s, 45s}));
}

TEST(CLICommandsTest, GivesUpOnARateLimitWhenTheRetriesAreSpent)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int runs;
        std::vector<std::chrono::milliseconds> waits;
        std::string notices;
    };

    const std::string report = "korvane: Apple is rate limiting this address (HTTP 429).\n"
                               "  try: Wait a minute, then run the same command again.\n";
    // A count of n allows n + 1 runs and n waits. The first wait is 20s and each later one 45s, so
    // "--retry 5" gives six runs and five waits. With a count of 0 the first failure is final and
    // no notice appears.
    const std::vector<Case> cases = {
        {{"search", "x"},
         3,
         {20s, 45s},
         "korvane: Apple is rate limiting; waiting 20s, then retrying (2 of 3)\n"
         "korvane: Apple is rate limiting; waiting 45s, then retrying (3 of 3)\n"},
        {{"search", "x", "--retry", "1"},
         2,
         {20s},
         "korvane: Apple is rate limiting; waiting 20s, then retrying (2 of 2)\n"},
        {{"search", "--no-retry", "x"}, 1, {}, ""},
        {{"search", "--retry", "0"}, 1, {}, ""},
        {{"search", "--retry", "5"},
         6,
         {20s, 45s, 45s, 45s, 45s},
         "korvane: Apple is rate limiting; waiting 20s, then retrying (2 of 6)\n"
         "korvane: Apple is rate limiting; waiting 45s, then retrying (3 of 6)\n"
         "korvane: Apple is rate limiting; waiting 45s, then retrying (4 of 6)\n"
         "korvane: Apple is rate limiting; waiting 45s, then retrying (5 of 6)\n"
         "korvane: Apple is rate limiting; waiting 45s, then retrying (6 of 6)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        int calls = 0;
        const auto run = runCLI(c.arguments, scripted({rateLimited}, calls));
        EXPECT_EQ(calls, c.runs);
        EXPECT_EQ(run.code, 4);
        EXPECT_EQ(run.out, "");
        // The error is reported once, after the last attempt; the earlier failures show up only as
        // notices.
        EXPECT_EQ(run.err, c.notices + report);
        EXPECT_EQ(run.waits, c.waits);
    }
}

TEST(CLICommandsTest, NoticesStayTextWhileTheFinalReportFollowsJson)
{
    int calls = 0;
    // "--agent" selects the JSON report just as "--json" does. The single retry produces one
    // notice line ahead of it, so stderr as a whole is not one JSON document.
    const auto run = runCLI({"search", "x", "--agent", "--retry", "1"}, scripted({rateLimited}, calls));
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.err, "korvane: Apple is rate limiting; waiting 20s, then retrying (2 of 2)\n"
                       "{\n  \"error\": {\n    \"code\": \"RATE_LIMITED\",\n"
                       "    \"message\": \"Apple is rate limiting this address (HTTP 429).\",\n"
                       "    \"suggestions\": [\n      \"Wait a minute, then run the same command again.\"\n"
                       "    ]\n  }\n}\n");
}

TEST(CLICommandsTest, PrintsResultsAndReportsFailuresOnTheirOwnStreams)
{
    struct Case
    {
        std::string name;
        std::function<CLIResult()> step;
        std::int32_t code;
        std::string out;
        std::string err;
    };

    const std::vector<Case> cases = {
        {"result with its own code",
         [] {
             // A handler can return a non-zero code without throwing. Its text then still goes to
             // stdout, and stderr stays empty.
             return CLIResult{"No results for \"x\" (mac, us).", 1};
         },
         1, "No results for \"x\" (mac, us).\n", ""},
        {"empty text",
         [] {
             // The line end is added even to an empty text, so the output is one blank line.
             return CLIResult{"", 0};
         },
         0, "\n", ""},
        {"not found",
         []() -> CLIResult { throw CLIError(CLIError::Code::notFound, "No app with ID 1 in the us storefront."); }, 1,
         "", "korvane: No app with ID 1 in the us storefront.\n"},
        {"offline", []() -> CLIResult { throw CLIError(CLIError::Code::offline, "Could not reach Apple: timed out"); },
         3, "", "korvane: Could not reach Apple: timed out\n"},
        {"anything else", []() -> CLIResult { throw std::runtime_error("The data couldn't be read."); }, 3, "",
         "korvane: The data couldn't be read.\n"},
        // A damaged store text never reaches the terminal as broken UTF-8.
        {"invalid UTF-8 in the text",
         [] {
             // Each broken sequence becomes one U+FFFD: the cut-off \xC3, then \xFF and \xFE
             // separately because neither can start a character, and finally \xE2\x82 as one,
             // being the beginning of a single three-byte character.
             return CLIResult{"Caf\xC3 \xFF\xFE ok \xE2\x82", 0};
         },
         0, "Caf\uFFFD \uFFFD\uFFFD ok \uFFFD\n", ""},
        {"invalid UTF-8 in an error",
         []() -> CLIResult { throw CLIError(CLIError::Code::notFound, "No app named 'A\xC3' here."); }, 1, "",
         "korvane: No app named 'A\uFFFD' here.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const auto run = runCLI({"search", "x"}, scripted({c.step}, calls));
        // Only a rate limit is worth repeating. An offline error ends the run after one call and
        // without a wait, although the default count of 2 applies.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.waits.empty());
    }
}

TEST(CLICommandsTest, EveryCommandButHelpHasItsHandler)
{
    const auto table = CLICommands::builtInHandlers();
    const auto commands = CLICommands::commandTable();
    for (const auto& command : commands) {
        SCOPED_TRACE(std::string(command.name));
        // "help" is listed as a command but has no handler, as it is answered before any handler
        // is looked up.
        EXPECT_EQ(table.contains(command.name), command.name != "help");
        EXPECT_TRUE(CLICommands::isCommand(command.name));
    }
    // The loop finds commands that lack a handler; this count finds the opposite, a handler
    // registered under a name the command table does not list.
    EXPECT_EQ(table.size(), commands.size() - 1);
}

TEST(CLICommandsTest, TheBuiltExecutableAnswersVersion)
{
    // The macro must expand to a string literal, as it is joined with " --version" at compile
    // time. The output must match what the in-process test expects for the same flag.
    const auto run = test::ShellRun::of(KORVANE_EXECUTABLE " --version");
    EXPECT_EQ(run.out, "korvane 1.2 (build 57)\n");
    EXPECT_EQ(run.exitCode(), 0);
}

} // namespace
} // namespace korvane
