#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

/// A JSON document or value that does not have the shape its reader requires.
class DecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    /// What a person reads of a store reply that no reader takes.
    static constexpr std::string_view kUnreadableReply = "Apple's reply could not be read.";

    DecodingError(const std::string& message, std::string detail)
        : std::runtime_error(message)
        , m_detail(std::move(detail))
    {}

    /// The reader's own words behind a short message (which reply, where the parser stopped), for the
    /// log and the command line's JSON; empty when the message is all there is.
    const std::string& detail() const { return m_detail; }

    /// A store reply that could not be read: kUnreadableReply for the person, and what was being read
    /// with the reader's words as the detail.
    static DecodingError reading(std::string_view what, const DecodingError& cause)
    {
        const std::string causeText = cause.m_detail.empty() ? cause.what() : cause.m_detail;
        return DecodingError(std::string(kUnreadableReply), std::string(what) + ": " + causeText);
    }

private:
    std::string m_detail;
};

} // namespace korvane
