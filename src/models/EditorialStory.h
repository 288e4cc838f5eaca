#pragma once

#include <optional>
#include <string>

namespace korvane {

/// One of the store's editorial articles about an app, as a small card. Identity is `id`.
struct EditorialStory
{
    std::string id;
    std::optional<std::string> label;
    /// Never empty.
    std::string title;
    std::optional<std::string> tagline;
    std::optional<std::string> url;
    /// Holds the placeholder "{w}x{h}{c}.{f}" that the showing view fills in.
    std::optional<std::string> artworkTemplate;
    std::optional<std::string> backgroundHex;

    bool operator==(const EditorialStory&) const = default;
};

} // namespace korvane
