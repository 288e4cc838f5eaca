#include "models/PricePoint.h"

namespace korvane {

PricePoint::PricePoint(std::int64_t trackId_, std::string country_, double price_, std::optional<std::string> currency_,
                       Date date_, bool isBackfill_)
    : trackId(trackId_)
    , country(std::move(country_))
    , price(price_)
    , currency(std::move(currency_))
    , date(date_)
    , isBackfill(isBackfill_)
{}

const ModelSchema<PricePoint>& PricePoint::schema()
{
    using M = PricePoint;
    // The indexes serve "the latest price point of an app in a storefront": an app's points by date,
    // and its checks apart from its published days in the order of saving.
    static const ModelSchema<M> schema("PricePoint",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"price", &M::price},
                                           {"currency", &M::currency},
                                           {"date", &M::date},
                                           {"isBackfill", &M::isBackfill},
                                       },
                                       {{"trackId", "country", "date"}, {"trackId", "country", "isBackfill"}}, {},
                                       RowChanges::appendOnly);
    return schema;
}

} // namespace korvane
