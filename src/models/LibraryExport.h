#pragma once

#include "models/Date.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The document in which the watchlist and the collections leave the application and come back.
/// Read strictly: a missing, null or mistyped member anywhere refuses the whole document.
struct LibraryExport
{
    struct WatchedItem
    {
        std::int64_t trackId = 0;
        std::string country;
        /// The stored platform text; read as it stands.
        std::string platform;
        std::string name;
        double priceWhenAdded = 0;
        std::optional<double> targetPrice;
        bool alertOnAnyDrop = false;
        bool alertOnFree = false;
        bool alertOnNewVersion = false;
        Date addedAt;

        bool operator==(const WatchedItem&) const = default;
    };

    struct CollectionItem
    {
        struct Entry
        {
            std::int64_t trackId = 0;
            std::string country;
            std::string platform;
            std::string name;
            std::string note;
            Date addedAt;

            bool operator==(const Entry&) const = default;
        };

        std::string name;
        std::string symbolName;
        std::vector<Entry> entries;

        bool operator==(const CollectionItem&) const = default;
    };

    std::int64_t version = 1;
    Date exportedAt = Date::now();
    std::vector<WatchedItem> watchlist;
    std::vector<CollectionItem> collections;

    bool operator==(const LibraryExport&) const = default;

    /// Keys in declaration order; dates as ISO 8601 in whole seconds, UTC; no targetPrice key when absent.
    nlohmann::ordered_json toJson() const;

    /// The file form: pretty-printed with every object's keys sorted.
    std::string fileText() const;

    /// Throws DecodingError. Unknown keys are ignored; `version` is not checked.
    static LibraryExport fromJson(const nlohmann::json& json);

    /// Parses and reads JSON text; throws DecodingError.
    static LibraryExport decode(std::string_view text);
};

} // namespace korvane
