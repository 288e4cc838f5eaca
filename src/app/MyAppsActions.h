#pragma once

#include "app/RecordKeys.h"
#include "models/ITunesApp.h"
#include "models/OwnedApp.h"
#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class ModelContext;
class StoreWorker;

/// Whether an app is in My Apps in a storefront, and adding it by hand or taking it out. These run
/// on the context given (the store worker's), never on the main thread.
namespace MyAppsActions {

/// The first My Apps record of the app in the storefront; a failed read counts as none.
std::optional<OwnedApp> existingOwnedApp(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Takes the record out when there is one (false), else adds a manual one without installation
/// data (true). A failed save is dropped; the answer is still what the call meant to do.
bool toggleOwned(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

} // namespace MyAppsActions

/// The (track id, storefront) pairs of My Apps, and the toggle run on the store's worker. Main thread.
class OwnedKeys : public RecordKeys
{
    Q_OBJECT

public:
    explicit OwnedKeys(StoreWorker& worker, QObject* parent = nullptr);

    /// Toggles on the store's worker; the keys follow with the store's save notice.
    void toggle(const ITunesApp& app, Platform platform, const std::string& country);
};

} // namespace korvane
