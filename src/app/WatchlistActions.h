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

/// The entry of the app in the storefront, if any. Throws StoreError when the watchlist cannot be read.
std::optional<WatchedApp> isWatched(ModelContext& context, std::int64_t trackId, const std::string& country);

/// Puts the app in the storefront on the watchlist unless it is there already, in which case its
/// entry, target price and alert switches stay as they are. One write unit; throws StoreError,
/// with nothing saved, when it cannot be saved. True when it added an entry.
bool add(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country);

/// Takes the app in the storefront off the watchlist, if it is on it. One write unit; throws
/// StoreError, with nothing saved, when it cannot be saved. True when it took an entry off.
bool remove(ModelContext& context, std::int64_t trackId, const std::string& country);

} // namespace WatchlistActions

/// The watched (track id, storefront) pairs as the store has them, for menus that are built on the
/// main thread, and the toggle run on the store's worker. Main thread.
class WatchedKeys : public RecordKeys
{
    Q_OBJECT

public:
    explicit WatchedKeys(StoreWorker& worker, QObject* parent = nullptr);

    /// Adds the app in the storefront (`watch`) or takes it off, on the store's worker; a press
    /// of "Watch" never takes an entry off, whatever the keys held when it was shown. The keys
    /// follow with the store's save notice; a failure is told through the worker.
    void setWatched(const ITunesApp& app, Platform platform, const std::string& country, bool watch);
    /// The change as the user would name it, for telling when it could not be saved.
    static QString changeDescription(const ITunesApp& app, bool watch);
    /// The change itself, for a job on the store's worker; throws when it cannot be saved.
    static void change(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
                       bool watch);
};

} // namespace korvane
