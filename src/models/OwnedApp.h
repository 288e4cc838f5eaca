#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/InstalledApp.h"
#include "models/PersistedModel.h"
#include "models/Platform.h"
#include "models/Url.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

/// One app in My Apps: found by a scan of installed applications or added by hand.
struct OwnedApp
{
    RecordId id = RecordId::temporary();
    std::int64_t trackId = 0;
    std::string country;
    std::string platformRaw;
    std::string name;
    std::optional<std::string> sellerName;
    std::optional<std::string> artworkUrl;
    std::optional<std::string> bundleId;
    std::optional<std::string> trackViewUrl;
    /// "scanned" or "manual".
    std::string sourceRaw;
    Date addedAt;
    std::optional<std::string> installedVersion;
    std::optional<std::string> installedPath;
    std::optional<Date> lastScannedAt;
    std::optional<std::string> storeVersion;
    std::optional<double> priceWhenAdded;
    std::optional<std::string> currency;
    std::optional<std::int64_t> installedSizeBytes;
    std::optional<std::string> primaryGenreName;

    OwnedApp() = default;
    /// The scan passes its installed record and false; every other caller passes true and none.
    OwnedApp(const ITunesApp& app, Platform platform, std::string country, bool addedByHand,
             const std::optional<InstalledApp>& installed, Date now = Date::now());

    /// Whether the store has a newer version than the installed one.
    bool hasUpdate() const;
    /// The version line of a My Apps row.
    std::string versionText() const;

    /// False only for the exact source "scanned".
    bool isManual() const { return sourceRaw != "scanned"; }

    Platform platform() const { return platformFromStoredRaw(platformRaw); }

    std::optional<Url> artworkURL() const;
    /// The installed size in decimal units; nothing below one byte.
    std::optional<std::string> sizeText() const;
    ITunesApp asITunesApp() const;

    bool operator==(const OwnedApp& other) const { return id == other.id; }

    static const ModelSchema<OwnedApp>& schema();
};

} // namespace korvane
