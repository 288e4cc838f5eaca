#pragma once

#include "app/RecordKeys.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/WatchedApp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class ModelContext;
class StoreWorker;

/// Whether an app is on the watchlist, and putting it on or taking it off. An entry is one app in
/// one storefront; the platform is not part of it. These run on the context given (the store
/// worker's), never on the main thread.
namespace WatchlistActions {

/// The entry of the app in the storefront, if any; a failed read counts as none.
std::optional<WatchedApp> isWatched(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Takes the entry off when there is one (false), else adds a new one (true). A failed save is
/// dropped; the answer is still what the call meant to do.
bool toggle(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

} // namespace WatchlistActions

/// The watched (track id, storefront) pairs as the store has them, for menus that are built on the
/// main thread, and the toggle run on the store's worker. Main thread.
class WatchedKeys : public RecordKeys
{
    Q_OBJECT

public:
    explicit WatchedKeys(StoreWorker& worker, QObject* parent = nullptr);

    /// Toggles on the store's worker; the keys follow with the store's save notice.
    void toggle(const ITunesApp& app, Platform platform, const std::string& country);
    /// The toggle as the user would name it, for telling when it could not be saved.
    static QString toggleDescription(const ITunesApp& app, bool watched);
};

} // namespace korvane
