/*
 * Bundles the context's shared clients, its pool and the data store, which must exist because it
 * is dereferenced here.
 */
#include "views/search/SearchDependencies.h"

#include "app/PageContext.h"
#include "app/SharedClients.h"

#include <QThreadPool>

namespace korvane {

SearchPipeline::Dependencies searchDependencies(const PageContext& context)
{
    SharedClients& clients = context.clients;
    return {clients.itunes, clients.catalog, *clients.dataStore, clients.ratings, context.pool};
}

} // namespace korvane
