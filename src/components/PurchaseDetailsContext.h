#pragma once

#include "models/InAppPurchase.h"
#include "models/Platform.h"
#include "models/RecordStorefront.h"
#include "platform/CancelToken.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace korvane {

class AppState;
struct PageContext;

/// What the purchase details popover needs from the application: the browsed platform and storefront,
/// and a blocking read of an app's purchases from the catalog, which it runs on a worker.
struct PurchaseDetailsContext
{
    using FetchPurchases = std::function<std::vector<InAppPurchase>(std::int64_t trackId, Platform platform,
                                                                    const std::string& country, const CancelToken&)>;

    const AppState* appState = nullptr;
    FetchPurchases fetchPurchases;
    /// Where the read runs.
    QThreadPool* pool = nullptr;
    /// Where the app's record was answered: its purchases are asked there, for the platform the record
    /// is sold for. None: the window's storefront and platform.
    std::optional<RecordStorefront> answeredIn = std::nullopt;

    bool isComplete() const { return appState && fetchPurchases && pool; }

    /// The application's state, and the purchases of the catalog client's enrichment of the app.
    static PurchaseDetailsContext from(const PageContext& context);
};

} // namespace korvane
