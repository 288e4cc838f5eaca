#pragma once

#include "cli/CLIPriceFeed.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane::CLIPriceFeed {

/// A "changes" document as the feed reads it: its head, how many storefront sections it has, and the
/// histories of the first one (points in day order, `generatedAt` not yet set).
struct ChangesDocument
{
    std::int64_t schema = 0;
    std::optional<Date> generatedAt;
    std::size_t storefrontCount = 0;
    Histories firstStorefront;
};

/// Reads the document with the streaming price-history reader, keeping only the first section: every
/// member keeps its exact type, a missing or null optional member is absent, unknown members are
/// ignored, and every section and entry is checked. Entries whose key is no whole number are left out.
/// Throws DecodingError.
ChangesDocument decodeChanges(std::string_view body);

} // namespace korvane::CLIPriceFeed
