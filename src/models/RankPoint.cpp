/*
 * Builds chart positions from their values and supplies the one schema object that describes them
 * for persistence, created on first use.
 */
#include "models/RankPoint.h"

namespace korvane {

// Leaves `id` at its temporary default, the one field that equality looks at.
RankPoint::RankPoint(std::int64_t trackId_, std::string country_, std::string chart_,
                     std::optional<std::string> genreName_, std::int64_t position_, Date date_)
    : trackId(trackId_)
    , country(std::move(country_))
    , chart(std::move(chart_))
    , genreName(std::move(genreName_))
    , position(position_)
    , date(date_)
{}

const ModelSchema<RankPoint>& RankPoint::schema()
{
    using M = RankPoint;
    // The field group after the list holds app, storefront and date but not `chart` or
    // `genreName`. Rows are declared append-only.
    static const ModelSchema<M> schema("RankPoint",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"chart", &M::chart},
                                           {"genreName", &M::genreName},
                                           {"position", &M::position},
                                           {"date", &M::date},
                                       },
                                       {{"trackId", "country", "date"}}, {}, RowChanges::appendOnly);
    return schema;
}

} // namespace korvane
