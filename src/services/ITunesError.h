#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace korvane {

/// The store clients' own failures, with the texts that views and the command line show as they are.
class ITunesError : public std::runtime_error
{
public:
    enum class Kind
    {
        httpStatus,
        invalidURL,
        emptyFeed,
    };

    static ITunesError httpStatus(long status);
    static ITunesError invalidURL();
    static ITunesError emptyFeed();

    Kind kind() const { return m_kind; }

    /// The HTTP status of an httpStatus error.
    std::optional<long> status() const { return m_status; }

    /// The same text as what().
    std::string errorDescription() const { return what(); }

private:
    ITunesError(Kind kind, std::optional<long> status, const std::string& text);

    Kind m_kind;
    std::optional<long> m_status;
};

} // namespace korvane
