/*
 * Fills a chart's saved ranking and maps its members to named columns for the store. A newly
 * constructed cache has no previous ranking: that list starts empty and its date unset.
 */
#include "models/ChartCache.h"

namespace korvane {

ChartCache::ChartCache(std::string key_, std::vector<std::int64_t> trackIds_, Date updatedAt_)
    : key(std::move(key_))
    , trackIds(std::move(trackIds_))
    , updatedAt(updatedAt_)
{}

const ModelSchema<ChartCache>& ChartCache::schema()
{
    using M = ChartCache;
    // Built on the first call and shared by later ones, which is why a reference can be returned.
    static const ModelSchema<M> schema("ChartCache",
                                       {
                                           {"key", &M::key},
                                           {"trackIds", &M::trackIds},
                                           {"updatedAt", &M::updatedAt},
                                           {"previousTrackIds", &M::previousTrackIds},
                                           {"previousUpdatedAt", &M::previousUpdatedAt},
                                       },
                                       {}, {"key"});
    return schema;
}

} // namespace korvane
