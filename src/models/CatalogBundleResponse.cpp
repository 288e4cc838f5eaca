#include "models/CatalogBundleResponse.h"

#include "models/CatalogJson.h"
#include "models/StorePrice.h"
#include "models/WholeNumber.h"

namespace korvane {

namespace {

using namespace StrictJson;
using BundleResponse = CatalogBundleResponse;

BundleResponse::Offer readBundleOffer(const nlohmann::json& object)
{
    return {StorePrice::readable(optionalPrice(object, "price")), text(object, "priceFormatted"),
            text(object, "currencyCode")};
}

BundleResponse::Member readMember(const nlohmann::json& object)
{
    BundleResponse::Member member;
    member.id = string(object, "id");
    if (const auto* attributes = CatalogJson::optionalObject(object, "attributes")) {
        member.name = text(*attributes, "name");
    }
    return member;
}

BundleResponse::Item readItem(const nlohmann::json& object)
{
    BundleResponse::Item item;
    item.id = string(object, "id");
    const auto* attributes = CatalogJson::optionalObject(object, "attributes");
    if (attributes == nullptr) {
        fail("attributes", "an object");
    }
    item.name = string(*attributes, "name");
    item.artistName = text(*attributes, "artistName");
    item.genreDisplayName = text(*attributes, "genreDisplayName");
    item.regularPriceFormatted = text(*attributes, "regularPriceFormatted");
    item.url = text(*attributes, "url");
    item.offers = CatalogJson::optionalList(*attributes, "offers", readBundleOffer);
    if (const auto* artwork = CatalogJson::optionalObject(*attributes, "artwork")) {
        item.artworkUrl = text(*artwork, "url");
    }
    if (const auto* relationships = CatalogJson::optionalObject(object, "relationships")) {
        if (const auto* apps = CatalogJson::optionalObject(*relationships, "apps")) {
            item.members = CatalogJson::list(*apps, "data", readMember);
        }
    }
    return item;
}

} // namespace

std::optional<AppBundleInfo> BundleResponse::Item::bundle() const
{
    const auto bundleId = parseWholeNumber(id);
    if (!bundleId) {
        return std::nullopt;
    }
    AppBundleInfo bundle;
    bundle.id = *bundleId;
    bundle.name = name;
    bundle.sellerName = artistName;
    bundle.genreName = genreDisplayName;
    bundle.regularFormattedPrice = regularPriceFormatted;
    bundle.artworkTemplate = artworkUrl;
    bundle.storeURL = CatalogJson::httpsUrl(url);
    if (offers && !offers->empty()) {
        bundle.price = offers->front().price;
        bundle.formattedPrice = offers->front().priceFormatted;
        bundle.currency = offers->front().currencyCode;
    }
    for (const auto& member : members.value_or(std::vector<Member>{})) {
        if (const auto memberId = parseWholeNumber(member.id)) {
            bundle.members.push_back({*memberId, member.name.value_or("App " + std::to_string(*memberId))});
        }
    }
    return bundle;
}

CatalogBundleResponse CatalogBundleResponse::decode(std::string_view json)
{
    const nlohmann::json document = parse(json);
    return {CatalogJson::list(StrictJson::object(document, "document"), "data", readItem)};
}

} // namespace korvane
