#pragma once

#include "models/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The published list of storefronts with their price-history files. Decoded strictly, like PriceSeed.
struct SeedManifest
{
    struct Entry
    {
        /// Two ASCII letters, as written in the manifest.
        std::string country;
        /// A bare file name next to the manifest; any other name is dropped (see isBareFileName).
        std::optional<std::string> file;
        std::optional<std::int64_t> apps;

        bool operator==(const Entry&) const = default;

        /// `file`, else "changes-" + the lower-case storefront code + ".json.gz".
        std::string documentFileName() const;
    };

    std::int64_t schema = 0;
    std::optional<Date> generatedAt;
    std::vector<Entry> storefronts;

    bool operator==(const SeedManifest&) const = default;

    /// Decodes JSON text (UTF-8); throws DecodingError.
    static SeedManifest decode(std::string_view json);

    /// The first entry whose storefront code equals the given one ignoring case.
    std::optional<Entry> entry(std::string_view storefrontCode) const;

    /// True for a name of ASCII letters, digits, ".", "_" and "-" only, other than "." and "..": it
    /// stays in the manifest's folder and goes into an address as it is.
    static bool isBareFileName(std::string_view name);
};

} // namespace korvane
