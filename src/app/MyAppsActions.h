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

    /// Toggles on the store's worker; the keys follow with the store's save notice.
    void toggle(const ITunesApp& app, Platform platform, const std::string& country);
    /// The toggle as the user would name it, for telling when it could not be saved.
    static QString toggleDescription(const ITunesApp& app, bool owned);
    /// Takes the app in the storefront out of My Apps, every record of it.
    void remove(std::int64_t trackId, const std::string& country);
};

} // namespace korvane
