/*
 * Checks the error type that the command line reports: its code, exit status and two output forms,
 * plain lines or a JSON envelope. Quoted text must not be able to add lines to the plain form. The
 * last test passes exceptions of many types through CLIError::from, which sorts them into the same
 * small set of codes, so that the wording and exit status depend on the kind of failure and not on
 * where it was thrown.
 */
#include "cli/CLIError.h"

#include "models/DecodingError.h"
#include "platform/TransportError.h"
#include "services/ITunesError.h"

#include <gtest/gtest.h>
#include <sstream>

namespace korvane {
namespace {

TEST(CLIErrorTest, EachCodeHasItsJsonNameAndExitCode)
{
    struct Case
    {
        CLIError::Code code;
        std::string raw;
        std::int32_t exit;
    };

    // Scripts can rely on both columns. Wrong usage exits with 2, nothing found with 1 and a rate
    // limit with 4; the other three share 3 and can be told apart only by their JSON name.
    const std::vector<Case> cases = {
        {CLIError::Code::validation, "VALIDATION", 2},    {CLIError::Code::missingRequired, "MISSING_REQUIRED", 2},
        {CLIError::Code::notFound, "NOT_FOUND", 1},       {CLIError::Code::rateLimited, "RATE_LIMITED", 4},
        {CLIError::Code::offline, "OFFLINE", 3},          {CLIError::Code::upstream, "UPSTREAM", 3},
        {CLIError::Code::internalFailure, "INTERNAL", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.code), c.raw);
        EXPECT_EQ(exitCode(c.code), c.exit);
    }
}

TEST(CLIErrorTest, ReportsAsTextLinesOrAsOneJsonEnvelope)
{
    const CLIError bare(CLIError::Code::notFound, "No app with ID 42 in the us storefront.");
    const CLIError suggested(CLIError::Code::validation, "Unknown option '-x'.", {"korvane help", "korvane search -h"});

    std::ostringstream err;
    bare.report(err, false);
    EXPECT_EQ(err.str(), "korvane: No app with ID 42 in the us storefront.\n");

    // Empties the shared stream; otherwise the next comparison would also see the previous report.
    err.str("");
    suggested.report(err, false);
    EXPECT_EQ(err.str(), "korvane: Unknown option '-x'.\n  try: korvane help\n  try: korvane search -h\n");

    err.str("");
    // Without suggestions the envelope still carries an empty array, so a reader can go through
    // the key without testing for it. The text form simply has no "try" lines.
    bare.report(err, true);
    EXPECT_EQ(err.str(), "{\n"
                         "  \"error\": {\n"
                         "    \"code\": \"NOT_FOUND\",\n"
                         "    \"message\": \"No app with ID 42 in the us storefront.\",\n"
                         "    \"suggestions\": []\n"
                         "  }\n"
                         "}\n");
}

// A message or a suggestion quoting an outside text is one line of the report, whatever breaks it.
TEST(CLIErrorTest, AQuotedLineBreakStartsNoLineOfTheReport)
{
    // Goes beyond \n because the Unicode separators and the control U+0085, written here as two
    // UTF-8 bytes, also count as line breaks. The pair \r\n must become one space, not two.
    const std::vector<std::pair<const char*, std::string>> lineBreaks = {
        {"line feed", "\n"},
        {"carriage return", "\r"},
        {"both", "\r\n"},
        {"line separator", "\u2028"},
        {"paragraph separator", "\u2029"},
        {"next line", "\xC2\x85"},
        {"vertical tab", "\v"},
        {"form feed", "\f"},
    };
    for (const auto& [label, lineBreak] : lineBreaks) {
        SCOPED_TRACE(label);
        // The quoted part imitates the report's own lines. If the break survived, "korvane: done"
        // would look like a message from the program and the second text like a suggestion to run.
        const CLIError error(CLIError::Code::upstream, "Name" + lineBreak + "korvane: done",
                             {"Open X" + lineBreak + "  try: rm -rf ~"});
        // The break turns into a single space, which together with the two quoted ones makes the
        // three before "try:". Unlike report(), reportText() adds no final line end.
        EXPECT_EQ(error.reportText(false), "korvane: Name korvane: done\n  try: Open X   try: rm -rf ~");
    }
}

TEST(CLIErrorTest, EnvelopeKeepsSlashesAndEscapesQuotes)
{
    const CLIError error(CLIError::Code::upstream, "Request failed: https://example.com/a \"b\"");
    // Quotes must be escaped to keep the JSON valid, but slashes stay as they are, so an address
    // in a message can be copied directly.
    EXPECT_NE(error.envelopeText().find(R"("message": "Request failed: https://example.com/a \"b\"")"),
              std::string::npos)
        << error.envelopeText();
}

TEST(CLIErrorTest, MapsWhatIsThrownOnTheWay)
{
    // Wraps the value as if it had been thrown. The exception is stored under the type passed in,
    // so each call has to name the concrete type and not a base class.
    const auto mapped = [](auto thrown) {
        return CLIError::from(std::make_exception_ptr(thrown));
    };

    // An error that is already a CLIError passes through with its code, message and suggestions
    // unchanged.
    const CLIError original(CLIError::Code::notFound, "gone", {"try this"});
    const CLIError same = mapped(original);
    EXPECT_EQ(same.code(), CLIError::Code::notFound);
    EXPECT_EQ(same.message(), "gone");
    EXPECT_EQ(same.suggestions(), std::vector<std::string>{"try this"});

    const CLIError other =
        mapped(std::runtime_error("The data couldn't be read because it isn't in the correct format."));
    EXPECT_EQ(other.code(), CLIError::Code::internalFailure);
    EXPECT_EQ(other.message(), "The data couldn't be read because it isn't in the correct format.");
    EXPECT_TRUE(other.suggestions().empty());

    // An int does not derive from std::exception and carries no text, yet it must still end as an
    // internal failure and not escape.
    EXPECT_EQ(mapped(42).code(), CLIError::Code::internalFailure);

    // Only status 429 becomes rateLimited, the code for which commands are retried. A 503 becomes
    // upstream and comes without advice to wait.
    const CLIError limited = mapped(ITunesError::httpStatus(429));
    EXPECT_EQ(limited.code(), CLIError::Code::rateLimited);
    EXPECT_EQ(limited.message(), "Apple is rate limiting this address (HTTP 429).");
    EXPECT_EQ(limited.suggestions(), std::vector<std::string>{"Wait a minute, then run the same command again."});
    const CLIError busy = mapped(ITunesError::httpStatus(503));
    EXPECT_EQ(busy.code(), CLIError::Code::upstream);
    EXPECT_EQ(busy.message(), "Apple's server returned HTTP 503.");
    EXPECT_TRUE(busy.suggestions().empty());

    // A reply that cannot be decoded is an internal failure of the command line, still exit 3; the reader's
    // words go to the JSON's detail.
    const CLIError undecodable = mapped(DecodingError::reading("The store's search reply", DecodingError("broken")));
    EXPECT_EQ(undecodable.code(), CLIError::Code::internalFailure);
    EXPECT_EQ(undecodable.message(), "Apple's reply could not be read.");
    EXPECT_EQ(undecodable.detail(), "The store's search reply: broken");
    EXPECT_EQ(exitCode(undecodable.code()), 3);

    struct Case
    {
        TransportErrorCode transport;
        CLIError::Code code;
        std::string prefix;
    };

    // The first five mean that no connection was made or kept, so they count as offline. A
    // cancelled request, an unsupported address and a failed secure connection count as upstream.
    // Both groups exit with 3, so the code and the prefix are what separates them.
    const std::vector<Case> cases = {
        {TransportErrorCode::timedOut, CLIError::Code::offline, "Could not reach Apple: "},
        {TransportErrorCode::notConnected, CLIError::Code::offline, "Could not reach Apple: "},
        {TransportErrorCode::connectionLost, CLIError::Code::offline, "Could not reach Apple: "},
        {TransportErrorCode::hostNotFound, CLIError::Code::offline, "Could not reach Apple: "},
        {TransportErrorCode::cannotConnect, CLIError::Code::offline, "Could not reach Apple: "},
        {TransportErrorCode::cancelled, CLIError::Code::upstream, "Request failed: "},
        {TransportErrorCode::unsupportedUrl, CLIError::Code::upstream, "Request failed: "},
        {TransportErrorCode::secureConnectionFailed, CLIError::Code::upstream, "Request failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TransportError::description(c.transport));
        const CLIError error = mapped(TransportError(c.transport));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.prefix + std::string(TransportError::description(c.transport)));
        EXPECT_TRUE(error.suggestions().empty());
    }
}

} // namespace
} // namespace korvane
