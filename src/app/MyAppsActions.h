#pragma once

#include "app/RecordKeys.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "services/MyAppsActions.h"

#include <cstdint>
#include <string>

namespace korvane {

class StoreWorker;

/// The (track id, storefront) pairs of My Apps, and the toggle run on the store's worker. Main thread.
class OwnedKeys : public RecordKeys
{
    Q_OBJECT

public:
    explicit OwnedKeys(StoreWorker& worker, QObject* parent = nullptr);

    /// Adds the app in the storefront (`own`) or takes every record of it out, on the store's
    /// worker; "Add to My Apps" never takes one out. The keys follow with the store's save notice;
    /// a failure is told through the worker.
    void setOwned(const ITunesApp& app, Platform platform, const std::string& country, bool own);
    /// The change as the user would name it, for telling when it could not be saved.
    static QString changeDescription(const ITunesApp& app, bool own);
    /// The change itself, for a job on the store's worker; throws when it cannot be saved.
    static void change(ModelContext& context, const ITunesApp& app, Platform platform, const std::string& country,
                       bool own);
    /// Takes the app in the storefront out of My Apps, every record of it.
    void remove(std::int64_t trackId, const std::string& country);
};

} // namespace korvane
