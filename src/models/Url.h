#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// The parts of an absolute URL that the system looks at.
struct Url
{
    /// Lower-cased, such as "https".
    std::string scheme;
    /// Lower-cased; an IPv6 address keeps its brackets.
    std::string host;
    std::optional<int> port;
    /// Everything from the first "/", "?" or "#" after the host on, as written.
    std::string rest;

    bool operator==(const Url&) const = default;

    /// An absolute URL with a scheme and a host, in printable ASCII without spaces, percent signs
    /// followed by two hex digits; anything else gives nothing.
    static std::optional<Url> parse(std::string_view text);
};

inline bool isValidUrl(std::string_view text)
{
    return Url::parse(text).has_value();
}

} // namespace korvane
