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

/// Reads the document in one streaming pass, so a file of millions of points never exists as a JSON
/// tree. The rules are those of the price-history document: every member keeps its exact type, a missing
/// or null optional member is absent, unknown members are ignored, and every section and entry is
/// checked even though only the first section is kept. Throws DecodingError.
ChangesDocument decodeChanges(std::string_view body);

} // namespace korvane::CLIPriceFeed
