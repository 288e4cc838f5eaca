#pragma once

#include "models/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// The summary of importing one price-history document.
struct SeedImportResult
{
    /// Entries that received at least one new price point.
    int appsSeeded = 0;
    int pointsInserted = 0;
    /// Storefront codes as written in the document, in its order, that received a new point.
    std::vector<std::string> storefronts;
    std::optional<Date> generatedAt;

    bool operator==(const SeedImportResult&) const = default;
};

} // namespace korvane
