#pragma once

#include "models/Date.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"
#include "models/PriceAlertEvent.h"
#include "models/Url.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One alert of the user's alert history: a copy of the event it was made from, with the
/// storefront, platform, artwork, time and a read mark.
struct AlertRecord
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string platformRaw;
    std::string appName;
    std::optional<std::string> artworkUrl;
    std::string kindRaw;
    std::string oldPriceText;
    std::string newPriceText;
    std::optional<std::string> version;
    std::optional<std::string> purchaseName;
    Date date;
    bool isRead = false;

    AlertRecord() = default;
    AlertRecord(const PriceAlertEvent& event, std::string country, Platform platform,
                std::optional<std::string> artworkUrl, Date now = Date::now());

    /// The kind named by `kindRaw`; any other text reads as a price drop.
    PriceAlertEvent::Kind kind() const;

    Platform platform() const { return platformFromStoredRaw(platformRaw); }

    std::optional<Url> artworkURL() const;
    /// The row's title in the alert history; with `namingStorefront`, the app's name carries its
    /// storefront ("Things 3 (France)"), for a row that would otherwise read as another's.
    std::string title(bool namingStorefront = false) const;
    /// The row's detail line in the alert history.
    std::string detailText() const;

    bool operator==(const AlertRecord& other) const { return id == other.id; }

    static const ModelSchema<AlertRecord>& schema();
};

} // namespace korvane
