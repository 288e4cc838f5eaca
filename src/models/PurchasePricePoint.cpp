/*
 * Builds price points from their values and describes their fields to the persistence layer
 * through one schema object, created on the first call of `schema()` and shared afterwards.
 */
#include "models/PurchasePricePoint.h"

namespace korvane {

// `id` is not a parameter and keeps its temporary default. Equality compares `id` alone, so
// matching values do not by themselves make two points equal.
PurchasePricePoint::PurchasePricePoint(std::int64_t trackId_, std::string country_, std::string key_, std::string name_,
                                       std::optional<std::string> recurringPeriod_, double price_,
                                       std::optional<std::string> currency_, Date date_)
    : trackId(trackId_)
    , country(std::move(country_))
    , key(std::move(key_))
    , name(std::move(name_))
    , recurringPeriod(std::move(recurringPeriod_))
    , price(price_)
    , currency(std::move(currency_))
    , date(date_)
{}

const ModelSchema<PurchasePricePoint>& PurchasePricePoint::schema()
{
    using M = PurchasePricePoint;
    // Pairs each field name with its member; a new field has to be added here as well to reach the
    // schema. `id` is not in the list. Rows are declared append-only.
    static const ModelSchema<M> schema("PurchasePricePoint",
                                       {
                                           {"trackId", &M::trackId},
                                           {"country", &M::country},
                                           {"key", &M::key},
                                           {"name", &M::name},
                                           {"recurringPeriod", &M::recurringPeriod},
                                           {"price", &M::price},
                                           {"currency", &M::currency},
                                           {"date", &M::date},
                                       },
                                       {{"trackId", "country", "key", "date"}}, {}, RowChanges::appendOnly);
    return schema;
}

} // namespace korvane
