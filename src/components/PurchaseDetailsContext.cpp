/*
 * Binds the popover's needs to the objects a page context refers to.
 */
#include "components/PurchaseDetailsContext.h"

#include "app/PageContext.h"
#include "app/SharedClients.h"

namespace korvane {

PurchaseDetailsContext PurchaseDetailsContext::from(const PageContext& context)
{
    // The lambda keeps this pointer and not `context`, so the client must outlive the result but
    // the context need not.
    CatalogClient* catalog = &context.clients.catalog;
    return {&context.appState,
            [catalog](std::int64_t trackId, Platform platform, const std::string& country, const CancelToken& cancel) {
                return catalog->enrichment(trackId, platform, country, cancel).inAppPurchases;
            },
            &context.pool};
}

} // namespace korvane
