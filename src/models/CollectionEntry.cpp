#include "models/CollectionEntry.h"

#include "models/RecordRules.h"

namespace korvane {

CollectionEntry::CollectionEntry(const ITunesApp& app, Platform platform_, std::string country_, std::string note_,
                                 Date now)
    : trackId(app.trackId)
    , country(std::move(country_))
    , platformRaw(rawValue(platform_))
    , name(app.trackName)
    , sellerName(RecordRules::sellerOf(app))
    , artworkUrl(RecordRules::artworkOf(app))
    , note(std::move(note_))
    , addedAt(now)
{}

std::optional<Url> CollectionEntry::artworkURL() const
{
    return RecordRules::parsedURL(artworkUrl);
}

const ModelSchema<CollectionEntry>& CollectionEntry::schema()
{
    using M = CollectionEntry;
    static const ModelSchema<M> schema("CollectionEntry",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"platformRaw", &M::platformRaw},
                                           {"name", &M::name},
                                           {"sellerName", &M::sellerName},
                                           {"artworkUrl", &M::artworkUrl},
                                           {"note", &M::note},
                                           {"addedAt", &M::addedAt},
                                           {"collection", &M::collection, Relationship{"AppCollection", true}},
                                       },
                                       {{"collection"}});
    return schema;
}

} // namespace korvane
