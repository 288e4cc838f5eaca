#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// A published daily price history for one or more storefronts. Decoded strictly: one bad member
/// anywhere refuses the whole document. Format version 1; readers refuse to import a larger one.
struct PriceSeed
{
    struct Point
    {
        /// The UTC day "yyyy-MM-dd", parsed only at import.
        std::string d;
        /// The price in the currency's ordinary units; 0 is free.
        double v = 0;

        bool operator==(const Point&) const = default;
    };

    struct Entry
    {
        std::optional<std::string> n; // name
        std::optional<std::string> s; // seller
        std::optional<std::string> a; // 512-pixel artwork URL
        std::optional<std::string> c; // currency code
        std::optional<std::string> k; // item kind
        /// Daily prices, oldest first; the last is the current price.
        std::vector<Point> p;

        bool operator==(const Entry&) const = default;

        /// A placeholder app record; nothing when the entry has no name.
        std::optional<ITunesApp> asITunesApp(std::int64_t trackId) const;
    };

    struct StorefrontSeed
    {
        /// Two ASCII letters, as written in the document.
        std::string country;
        /// Entries by track id text; a name that is not a whole number is skipped at import.
        std::map<std::string, Entry> apps;

        bool operator==(const StorefrontSeed&) const = default;
    };

    /// Turns the "d" texts into dates: "yyyy-MM-dd" in UTC, nothing for any other text.
    struct DayFormatter
    {
        std::optional<Date> date(std::string_view day) const { return parseUtcDay(day); }

        std::string string(Date date) const { return utcDayText(date); }
    };

    static constexpr std::int64_t kSupportedSchema = 1;
    // Far beyond any published file: a day's prices of thousands of apps over years stay below a
    // third of this. Larger documents, or more apps or points, are refused rather than held.
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{128} * 1024 * 1024;
    static constexpr std::size_t kMaxApps = 250'000;
    static constexpr std::size_t kMaxPointsPerApp = 100'000;

    std::int64_t schema = 0;
    std::optional<Date> generatedAt;
    std::vector<StorefrontSeed> storefronts;

    bool operator==(const PriceSeed&) const = default;

    /// Decodes JSON text (UTF-8) in one streaming pass; throws DecodingError. Only the entries of the
    /// first `storefrontsKept` storefronts are kept; the later ones are checked and keep their country.
    static PriceSeed decode(std::string_view json,
                            std::size_t storefrontsKept = std::numeric_limits<std::size_t>::max());

    static const DayFormatter& dayFormatter();

    /// The track id of an "apps" member name: decimal digits with an optional sign.
    static std::optional<std::int64_t> trackId(std::string_view memberName);
};

} // namespace korvane
