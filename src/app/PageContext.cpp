/*
 * Gathers the application's state, services and signals into the one bundle of references that
 * pages receive.
 */
#include "app/PageContext.h"

#include "app/Services.h"

namespace korvane {

PageContext PageContext::make(AppState& appState, Services& services, AppSignals& appSignals)
{
    // The values are matched to members by position, so their order must follow the declarations
    // in PageContext; a new member needs its value at the same place.
    return PageContext{appState,
                       services,
                       services.clients(),
                       services.storeWorker(),
                       services.pagePool(),
                       services.monitor(),
                       services.deals(),
                       services.myApps(),
                       services.priceSeed(),
                       services.demo(),
                       services.prefetcher(),
                       services.images(),
                       services.notifier(),
                       services.updater(),
                       appSignals,
                       services.collections(),
                       services.comparisons()};
}

} // namespace korvane
