#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"
#include "models/Url.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One app in a collection, with the user's note.
struct CollectionEntry
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string platformRaw;
    std::string name;
    std::optional<std::string> sellerName;
    std::optional<std::string> artworkUrl;
    std::string note;
    Date addedAt;
    /// The owning collection; the only side of the relationship that is stored.
    std::optional<RecordId> collection;

    CollectionEntry() = default;
    CollectionEntry(const ITunesApp& app, Platform platform, std::string country, std::string note,
                    Date now = Date::now());

    Platform platform() const { return platformFromStoredRaw(platformRaw); }

    std::optional<Url> artworkURL() const;

    bool operator==(const CollectionEntry& other) const { return id == other.id; }

    static const ModelSchema<CollectionEntry>& schema();
};

} // namespace korvane
