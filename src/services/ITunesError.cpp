/*
 * Pairs each kind of failure with its message through named constructors; the real constructor is
 * private, which ensures that an httpStatus error carries a status code and the other kinds carry
 * none.
 */
#include "services/ITunesError.h"

namespace korvane {

ITunesError::ITunesError(Kind kind, std::optional<int> statusCode, const std::string& description)
    : std::runtime_error(description)
    , m_kind(kind)
    , m_statusCode(statusCode)
{}

ITunesError ITunesError::httpStatus(int code)
{
    return ITunesError(Kind::httpStatus, code, "Apple's server returned an error (HTTP " + std::to_string(code) + ").");
}

ITunesError ITunesError::invalidURL()
{
    return ITunesError(Kind::invalidURL, std::nullopt, "Invalid request URL.");
}

ITunesError ITunesError::emptyFeed()
{
    return ITunesError(Kind::emptyFeed, std::nullopt, "This chart is not available.");
}

} // namespace korvane
