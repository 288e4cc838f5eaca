#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace korvane {

/// The store clients' own failure; its message is the text that views and the command line show.
class ITunesError : public std::runtime_error
{
public:
    enum class Kind
    {
        httpStatus,
        invalidURL,
        emptyFeed,
    };

    static ITunesError httpStatus(int code);
    static ITunesError invalidURL();
    static ITunesError emptyFeed();

    Kind kind() const { return m_kind; }

    /// The HTTP status of an httpStatus error.
    std::optional<int> statusCode() const { return m_statusCode; }

    std::string errorDescription() const { return what(); }

private:
    ITunesError(Kind kind, std::optional<int> statusCode, const std::string& description);

    Kind m_kind;
    std::optional<int> m_statusCode;
};

} // namespace korvane
