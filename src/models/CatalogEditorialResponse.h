#pragma once

#include "models/EditorialStory.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// The editorial interface's answer (CatalogJson: a bad element is skipped).
struct CatalogEditorialResponse
{
    struct Artwork
    {
        std::optional<std::string> url;
        std::optional<std::string> bgColor;
    };

    struct Notes
    {
        std::optional<std::string> name;
        std::optional<std::string> tagline;
        std::optional<std::string> shortNote;
    };

    struct Attributes
    {
        std::optional<std::string> label;
        std::optional<std::string> url;
        std::optional<Notes> editorialNotes;
        /// By artwork kind, in the key order of the document reader.
        std::optional<std::vector<std::pair<std::string, Artwork>>> editorialArtwork;
    };

    struct Entry
    {
        std::string id;
        std::optional<Attributes> attributes;

        /// The story, or nothing without a non-empty name.
        std::optional<EditorialStory> story() const;
    };

    std::vector<Entry> data;

    /// Throws DecodingError.
    static CatalogEditorialResponse decode(std::string_view json);

    /// The stories of the entries that make one, in order.
    std::vector<EditorialStory> stories() const;
};

} // namespace korvane
