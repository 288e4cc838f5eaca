/*
 * Reads each app's in-app purchases from catalog JSON and merges them into a map that the caller
 * owns. decode() keeps the raw records and addPurchases() converts them, so several answers can be
 * gathered by calling it on each with the same map.
 */
#include "models/CatalogPurchasesResponse.h"

#include "models/CatalogJson.h"
#include "models/WholeNumber.h"

namespace korvane {

namespace {

CatalogPurchasesResponse::Entry readPurchaseEntry(const nlohmann::json& object)
{
    CatalogPurchasesResponse::Entry entry;
    entry.id = StrictJson::string(object, "id");
    const auto* views = CatalogJson::optionalObject(object, "views");
    const auto* purchasables = views ? CatalogJson::optionalObject(*views, "top-in-app-purchasables") : nullptr;
    if (purchasables != nullptr) {
        entry.purchases = CatalogJson::optionalList(*purchasables, "data", RawInAppPurchase::decode);
    }
    return entry;
}

} // namespace

CatalogPurchasesResponse CatalogPurchasesResponse::decode(std::string_view json)
{
    const nlohmann::json document = StrictJson::parse(json);
    // A missing "data" is kept as nothing instead of throwing, and later adds no purchases.
    return {CatalogJson::optionalList(StrictJson::object(document, "document"), "data", readPurchaseEntry)};
}

void CatalogPurchasesResponse::addPurchases(std::map<std::int64_t, std::vector<InAppPurchase>>& result) const
{
    for (const auto& entry : data.value_or(std::vector<Entry>{})) {
        const auto trackId = parseWholeNumber(entry.id);
        // Skipping leaves the map as it is, so an entry without purchases does not erase those an
        // earlier answer added for the app.
        if (!trackId || !entry.purchases || entry.purchases->empty()) {
            continue;
        }
        result[*trackId] = InAppPurchase::purchases(*entry.purchases);
    }
}

} // namespace korvane
