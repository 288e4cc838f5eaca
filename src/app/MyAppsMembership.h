#pragma once

#include "app/StorefrontKeys.h"
#include "models/ITunesApp.h"
#include "models/OwnedApp.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class ModelContext;
class StoreWorker;

/// Whether an app is in My Apps, and adding or removing it. An app is in My Apps for a storefront
/// when a record holds its track id and that storefront; the platform and the source are not part
/// of the key. These run on the context given (the store worker's), never on the main thread.
namespace MyAppsMembership {

/// The first record of the app in the storefront, if any; a failed read counts as none.
std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Removes every record of the app in the storefront (records of other paths may repeat a key), so
/// that the app is out of My Apps afterwards; returns how many were removed. A failed save is dropped.
int removeEvery(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Removes the app when it is in My Apps (false), else adds it as added by hand (true). A failed
/// save is dropped; the answer is still what the call meant to do.
bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

} // namespace MyAppsMembership

/// The owned (track id, storefront) pairs, and the changes run on the store's worker. Main thread.
class OwnedKeys : public StorefrontKeys
{
    Q_OBJECT

public:
    explicit OwnedKeys(StoreWorker& worker, QObject* parent = nullptr);

    /// Toggles on the store's worker; the keys follow with the store's save notice.
    void toggle(const ITunesApp& app, Platform platform, const std::string& country);
    /// Takes the app in the storefront out of My Apps, every record of it.
    void remove(std::int64_t trackId, const std::string& country);
};

} // namespace korvane
