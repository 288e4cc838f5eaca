#pragma once

#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The command line's one failure type: every failure ends as exactly one of these, reported once.
class CLIError : public std::exception
{
public:
    enum class Code
    {
        validation,
        missingRequired,
        notFound,
        rateLimited,
        offline,
        upstream,
        internalFailure,
    };

    CLIError(Code code, std::string message, std::vector<std::string> suggestions = {});

    /// Maps anything thrown on the way to its command-line error; never fails.
    static CLIError from(std::exception_ptr error);

    Code code() const { return m_code; }

    const std::string& message() const { return m_message; }

    const std::vector<std::string>& suggestions() const { return m_suggestions; }

    /// What a reader said behind a short message (a store reply that could not be read), for the JSON;
    /// empty for most errors.
    const std::string& detail() const { return m_detail; }

    std::vector<std::string>& suggestions() { return m_suggestions; }

    const char* what() const noexcept override { return m_message.c_str(); }

    /// The report for people ("korvane: …" and "  try: …" lines) or the JSON envelope, without the
    /// final line feed.
    std::string reportText(bool json) const;

    /// Writes the report and one line feed to `err` in a single write.
    void report(std::ostream& err, bool json) const;

    /// {"error": {"code", "message", "suggestions"}}, and "detail" when there is one, in the command line's
    /// JSON form.
    std::string envelopeText() const;

private:
    Code m_code;
    std::string m_message;
    std::vector<std::string> m_suggestions;
    std::string m_detail;
};

/// The JSON code name: "VALIDATION", "RATE_LIMITED", …
std::string_view rawValue(CLIError::Code code);

/// 1 not found, 2 bad usage, 3 network, upstream or internal failure, 4 rate limited.
std::int32_t exitCode(CLIError::Code code);

} // namespace korvane
