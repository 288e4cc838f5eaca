/*
 * Turns the catalog's app-list JSON into one AppFlags per track id. decode() copies the document
 * into optional fields through the read functions, and appFlags() later asks each entry for its
 * flags(), so conclusions are drawn there and not while reading. Missing purchase data leaves
 * hasInAppPurchases empty and missing processor data leaves needsRosetta empty, which keeps
 * unknown apart from false; hasMacBuild is set to true or false either way.
 */
#include "models/CatalogListResponse.h"

#include "models/PurchaseKind.h"
#include "models/WholeNumber.h"

namespace korvane {

namespace {

using namespace StrictJson;
using ListResponse = CatalogListResponse;

std::optional<std::string> innerText(const nlohmann::json& object, std::string_view key, std::string_view inner)
{
    const auto* nested = CatalogJson::optionalObject(object, key);
    return nested ? text(*nested, inner) : std::nullopt;
}

ListResponse::PlatformAttributes readPlatform(const nlohmann::json& object)
{
    // The values must follow the member order of PlatformAttributes: four of the six are optional
    // booleans, so a swapped pair would still compile and fill the wrong fields.
    return {boolean(object, "hasInAppPurchases"),
            innerText(object, "editorialBadgeInfo", "nameForDisplay"),
            innerText(object, "editorialNotes", "tagline"),
            boolean(object, "runsOnAppleSilicon"),
            boolean(object, "runsOnIntel"),
            boolean(object, "requiresRosetta")};
}

ListResponse::Attributes readListAttributes(const nlohmann::json& object)
{
    ListResponse::Attributes attributes;
    attributes.name = text(object, "name");
    attributes.chartPosition = CatalogJson::ChartEntry::decodeIn(object);
    if (const auto* rating = CatalogJson::optionalObject(object, "userRating")) {
        attributes.userRating = CatalogJson::UserRating::decode(*rating);
    }
    attributes.deviceFamilies = texts(object, "deviceFamilies");
    attributes.platformAttributes = CatalogJson::optionalMembers(object, "platformAttributes", readPlatform);
    return attributes;
}

ListResponse::Purchase readPurchase(const nlohmann::json& object)
{
    const auto* attributes = CatalogJson::optionalObject(object, "attributes");
    if (attributes == nullptr) {
        // An item without attributes still counts as a purchase: the empty record keeps the list
        // non-empty, from which applyPurchases concludes that the app sells something.
        return {};
    }
    return {boolean(*attributes, "isSubscription"), text(*attributes, "name")};
}

ListResponse::Entry readListEntry(const nlohmann::json& object)
{
    ListResponse::Entry entry;
    entry.id = string(object, "id");
    if (const auto* attributes = CatalogJson::optionalObject(object, "attributes")) {
        entry.attributes = readListAttributes(*attributes);
    }
    const auto* views = CatalogJson::optionalObject(object, "views");
    const auto* purchasables = views ? CatalogJson::optionalObject(*views, "top-in-app-purchasables") : nullptr;
    if (purchasables != nullptr) {
        entry.purchases = CatalogJson::optionalList(*purchasables, "data", readPurchase);
    }
    return entry;
}

bool isUnlock(const ListResponse::Purchase& purchase, const std::optional<std::string>& appName)
{
    // A missing name is classified as empty text and a missing isSubscription as not a
    // subscription.
    return PurchaseKinds::classify(purchase.name.value_or(""), purchase.isSubscription.value_or(false),
                                   appName.value_or("")) == PurchaseKind::unlock;
}

std::optional<bool> needsRosetta(const ListResponse::PlatformAttributes& mac)
{
    // Only an explicit true settles the question here; false or a missing value leaves it to the
    // two runsOn members.
    if (mac.requiresRosetta == true) {
        return true;
    }
    if (!mac.runsOnAppleSilicon && !mac.runsOnIntel) {
        return std::nullopt;
    }
    // Apple silicon false with Intel true gives true. Intel true with Apple silicon missing gives
    // false, because an empty optional does not equal false.
    return mac.runsOnAppleSilicon == false && mac.runsOnIntel == true;
}

void applyPurchases(AppFlags& flags, const std::vector<ListResponse::Purchase>& purchases,
                    const std::optional<std::string>& appName, std::optional<bool> platformValue)
{
    // The platform's own answer goes before the list, even when it is false and purchases are
    // listed. Without that answer a listed purchase proves true, but an empty list proves nothing
    // and leaves the flag empty.
    flags.hasInAppPurchases = platformValue ? platformValue : (purchases.empty() ? std::nullopt : std::optional(true));
    if (!purchases.empty()) {
        bool subscription = false;
        bool unlock = false;
        for (const auto& purchase : purchases) {
            subscription = subscription || purchase.isSubscription == true;
            unlock = unlock || isUnlock(purchase, appName);
        }
        flags.hasSubscription = subscription;
        flags.hasUnlockPurchase = unlock;
    } else if (platformValue == false) {
        // An app said to sell nothing has neither kind. With no list and no platform answer, both
        // flags are left untouched.
        flags.hasSubscription = false;
        flags.hasUnlockPurchase = false;
    }
}

} // namespace

AppFlags ListResponse::Entry::flags() const
{
    AppFlags flags;
    // Gives the reference below something to bind to when the entry has no platforms. Both sides
    // of the conditional are const lvalues of one type, so the stored list is not copied.
    static const std::vector<std::pair<std::string, PlatformAttributes>> kNoPlatforms;
    const auto& platforms =
        attributes && attributes->platformAttributes ? *attributes->platformAttributes : kNoPlatforms;
    if (attributes && attributes->userRating) {
        flags.rating = attributes->userRating->rating();
    }
    std::optional<bool> platformValue;
    // The first platform that has an answer decides, and false is an answer: with "ios" silent and
    // "osx" false, platformValue becomes false and later platforms are not looked at.
    for (const auto& entry : platforms) {
        if (entry.second.hasInAppPurchases) {
            platformValue = entry.second.hasInAppPurchases;
            break;
        }
    }
    applyPurchases(flags, purchases.value_or(std::vector<Purchase>{}), attributes ? attributes->name : std::nullopt,
                   platformValue);
    if (attributes && attributes->chartPosition) {
        flags.chartPosition = attributes->chartPosition->chartPosition();
    }
    if (!platforms.empty()) {
        // Badge and tagline come from the first platform alone; when it has none, those of a later
        // platform are not used.
        flags.editorialBadge = platforms.front().second.editorialBadge;
        flags.tagline = platforms.front().second.tagline;
    }
    flags.hasMacBuild = false;
    for (const auto& [key, platform] : platforms) {
        if (key == "osx") {
            flags.hasMacBuild = true;
            flags.needsRosetta = needsRosetta(platform);
        }
    }
    return flags;
}

CatalogListResponse CatalogListResponse::decode(std::string_view json)
{
    const nlohmann::json document = parse(json);
    // list() and not optionalList(): an answer without "data" throws, while an empty array decodes
    // to no entries.
    return {CatalogJson::list(StrictJson::object(document, "document"), "data", readListEntry)};
}

std::map<std::int64_t, AppFlags> CatalogListResponse::appFlags() const
{
    std::map<std::int64_t, AppFlags> out;
    for (const auto& entry : data) {
        if (const auto trackId = parseWholeNumber(entry.id)) {
            out[*trackId] = entry.flags();
        }
    }
    return out;
}

} // namespace korvane
