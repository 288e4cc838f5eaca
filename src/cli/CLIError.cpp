/*
 * Maps whatever a command throws to one error type with a code, a message and suggestions, then
 * reports it as text or as a JSON envelope. The code drives the rest: its name goes into the
 * envelope, its number becomes the exit code, and the rate-limit code is what makes the command
 * frame wait and retry.
 */
#include "cli/CLIError.h"

#include "cli/CLIFormat.h"
#include "cli/CLIJson.h"
#include "models/DecodingError.h"
#include "platform/TransportError.h"
#include "services/ITunesError.h"
#include "services/StoreScraper.h"

namespace korvane {

namespace {

// Written out by hand so that it needs no encoder, and shaped like the normal envelope so that a
// reader can parse it the same way.
constexpr std::string_view kFallbackEnvelope =
    R"({"error":{"code":"INTERNAL","message":"Could not encode the error.","suggestions":[]}})";

// The failures that mean the network is out of reach rather than that the server refused.
bool reachedNoServer(TransportErrorCode code)
{
    switch (code) {
    case TransportErrorCode::notConnected:
    case TransportErrorCode::connectionLost:
    case TransportErrorCode::hostNotFound:
    case TransportErrorCode::timedOut:
    case TransportErrorCode::cannotConnect:
        return true;
    // Other transport failures count as the server's side and are reported as "Request failed".
    default:
        return false;
    }
}

} // namespace

CLIError::CLIError(Code code, std::string message, std::vector<std::string> suggestions)
    : m_code(code)
    , m_message(std::move(message))
    , m_suggestions(std::move(suggestions))
{}

// Needs a non-null pointer, since rethrowing a null one is undefined. Handlers are tried from top
// to bottom, so the specific types must stay above std::exception; below it, any type derived from
// it would end as an internal failure.
CLIError CLIError::from(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CLIError& cliError) {
        return cliError;
    } catch (const ITunesError& store) {
        if (const auto status = store.statusCode()) {
            // Only this status gets the code that is retried. A 503, for example, becomes an
            // upstream error and ends the run with exit code 3.
            if (*status == 429) {
                return CLIError(Code::rateLimited, "Apple is rate limiting this address (HTTP 429).",
                                {"Wait a minute, then run the same command again."});
            }
            return CLIError(Code::upstream, "Apple's server returned HTTP " + std::to_string(*status) + ".");
        }
        return CLIError(Code::upstream, store.what());
    } catch (const StoreScraper::UnreadablePage& page) {
        return CLIError(Code::upstream, page.what());
    } catch (const DecodingError& unreadable) {
        CLIError mapped(Code::internalFailure, unreadable.what());
        // The constructor takes no detail, so it is set afterwards. It appears in the JSON
        // envelope alone; the text report leaves it out.
        mapped.m_detail = unreadable.detail();
        return mapped;
    } catch (const TransportError& transport) {
        if (reachedNoServer(transport.code())) {
            return CLIError(Code::offline, std::string("Could not reach Apple: ") + transport.what());
        }
        return CLIError(Code::upstream, std::string("Request failed: ") + transport.what());
    } catch (const std::exception& other) {
        return CLIError(Code::internalFailure, other.what());
    } catch (...) {
        return CLIError(Code::internalFailure, "An unexpected error occurred.");
    }
}

std::string CLIError::reportText(bool json) const
{
    if (json) {
        return envelopeText();
    }
    // A message or a suggestion may quote a store text or a server's words: each is one line, as the
    // listings write a store text, so that no quoted line break forges a line of the report. The JSON
    // envelope repairs and escapes them the same way.
    std::string text = "korvane: " + CLICommands::terminalLine(m_message);
    for (const auto& suggestion : m_suggestions) {
        text += "\n  try: " + CLICommands::terminalLine(suggestion);
    }
    return text;
}

void CLIError::report(std::ostream& err, bool json) const
{
    // The line feed is joined on first, so that the report goes out in a single write.
    const std::string text = reportText(json) + "\n";
    err.write(text.data(), static_cast<std::streamsize>(text.size()));
    err.flush();
}

std::string CLIError::envelopeText() const
{
    nlohmann::json envelope = {
        {"error", {{"code", rawValue(m_code)}, {"message", m_message}, {"suggestions", m_suggestions}}}};
    // The key is present only when there is a detail to give.
    if (!m_detail.empty()) {
        envelope["error"]["detail"] = m_detail;
    }
    const auto text = CLICommands::jsonText(envelope);
    // An encoder that fails or returns nothing still leaves the reader with valid JSON.
    if (!text || text->empty()) {
        return std::string(kFallbackEnvelope);
    }
    return *text;
}

// The switch has no default, which lets a compiler warn when a new code is not handled. Such a
// code would come out as "INTERNAL".
std::string_view rawValue(CLIError::Code code)
{
    switch (code) {
    case CLIError::Code::validation:
        return "VALIDATION";
    case CLIError::Code::missingRequired:
        return "MISSING_REQUIRED";
    case CLIError::Code::notFound:
        return "NOT_FOUND";
    case CLIError::Code::rateLimited:
        return "RATE_LIMITED";
    case CLIError::Code::offline:
        return "OFFLINE";
    case CLIError::Code::upstream:
        return "UPSTREAM";
    case CLIError::Code::internalFailure:
        break;
    }
    return "INTERNAL";
}

// Not found gives 1, wrong use 2, a rate limit 4 and all the rest 3. The 2 matches what an unknown
// command word returns.
std::int32_t exitCode(CLIError::Code code)
{
    switch (code) {
    case CLIError::Code::validation:
    case CLIError::Code::missingRequired:
        return 2;
    case CLIError::Code::notFound:
        return 1;
    case CLIError::Code::rateLimited:
        return 4;
    case CLIError::Code::offline:
    case CLIError::Code::upstream:
    case CLIError::Code::internalFailure:
        break;
    }
    return 3;
}

} // namespace korvane
