#include "services/ITunesError.h"

namespace korvane {

ITunesError::ITunesError(Kind kind, std::optional<long> status, const std::string& text)
    : std::runtime_error(text)
    , m_kind(kind)
    , m_status(status)
{}

ITunesError ITunesError::httpStatus(long status)
{
    return ITunesError(Kind::httpStatus, status,
                       "Apple's server returned an error (HTTP " + std::to_string(status) + ").");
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
