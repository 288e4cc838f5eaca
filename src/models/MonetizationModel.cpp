#include "models/MonetizationModel.h"

#include "models/ITunesApp.h"
#include "models/PurchaseKind.h"

namespace korvane {

namespace {

MonetizationModel byPrice(const std::optional<double>& price)
{
    return !price || *price == 0 ? MonetizationModel::free : MonetizationModel::paidOnce;
}

} // namespace

MonetizationModel monetizationModel(const ITunesApp& app)
{
    const auto& purchases = app.hasInAppPurchases;
    const auto& subscription = app.hasSubscription;
    const auto& unlock = app.hasUnlockPurchase;
    if (purchases == false) {
        return byPrice(app.price);
    }
    if (subscription == true) {
        if (!unlock) {
            return MonetizationModel::subscriptionPresent;
        }
        return *unlock ? MonetizationModel::subscriptionOrOneTime : MonetizationModel::subscriptionOnly;
    }
    // From here the subscription flag is false or absent; an unlock alone decides.
    if (unlock == true) {
        return MonetizationModel::oneTimeOnly;
    }
    if (subscription == false && unlock == false) {
        return purchases == true ? MonetizationModel::extrasOnly : byPrice(app.price);
    }
    return purchases == true ? MonetizationModel::hasPurchases : MonetizationModel::unknown;
}

MonetizationModel monetizationModel(const std::vector<InAppPurchase>& purchases, bool isFree, std::string_view appName)
{
    if (purchases.empty()) {
        return isFree ? MonetizationModel::free : MonetizationModel::paidOnce;
    }
    bool subscription = false;
    bool unlock = false;
    for (const auto& purchase : purchases) {
        const auto kind = PurchaseKinds::classify(purchase.name, purchase.isSubscription, appName);
        subscription = subscription || kind == PurchaseKind::subscription;
        unlock = unlock || kind == PurchaseKind::unlock;
    }
    if (subscription && unlock) {
        return MonetizationModel::subscriptionOrOneTime;
    }
    if (unlock) {
        return MonetizationModel::oneTimeOnly;
    }
    return subscription ? MonetizationModel::subscriptionOnly : MonetizationModel::extrasOnly;
}

} // namespace korvane
