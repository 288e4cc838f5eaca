/*
 * Words an alert for its notification and maps its kind to and from the raw text. Both title() and
 * body() first look for a folded purchase event, a purchase kind with an empty old price, and word
 * it without prices; other events are worded by kind.
 */
#include "models/PriceAlertEvent.h"

#include "models/EnumTable.h"

#include <array>

namespace korvane {

namespace {

using Kind = PriceAlertEvent::Kind;

// Alert records store these raw texts, so changing one would leave saved records unmatched.
constexpr std::array<EnumRow<Kind>, 6> kKinds = {{
    {Kind::priceDrop, "priceDrop", ""},
    {Kind::wentFree, "wentFree", ""},
    {Kind::targetReached, "targetReached", ""},
    {Kind::newVersion, "newVersion", ""},
    {Kind::purchaseDrop, "purchaseDrop", ""},
    {Kind::purchaseRise, "purchaseRise", ""},
}};

const std::string kArrow = " \u2192 ";
const std::string kDash = " \u2014 ";

} // namespace

std::string_view rawValue(PriceAlertEvent::Kind kind)
{
    return enumRow(kKinds, kind).raw;
}

std::optional<PriceAlertEvent::Kind> alertKindFromRaw(std::string_view raw)
{
    return enumFromRaw(kKinds, raw);
}

bool isPurchaseKind(PriceAlertEvent::Kind kind)
{
    return kind == Kind::purchaseDrop || kind == Kind::purchaseRise;
}

std::string PriceAlertEvent::id() const
{
    // A price drop for track 42 to "$1.99" gives "42--$1.99-priceDrop": a missing purchase name
    // leaves its place empty. The old price and the country take no part, so events differing only
    // in those share an id.
    return std::to_string(trackId) + "-" + purchaseName.value_or("") + "-" + newPriceText + "-" +
           std::string(rawValue(kind));
}

std::string PriceAlertEvent::title() const
{
    // Has to precede the switch, which would otherwise claim a direction, cheaper or dearer, for a
    // folded event.
    if (isPurchaseKind(kind) && oldPriceText.empty()) {
        return name + ": " + purchaseName.value_or("In-app purchases") + " changed price";
    }
    switch (kind) {
    case Kind::priceDrop:
        return name + " dropped in price";
    case Kind::wentFree:
        return name + " is now free";
    case Kind::targetReached:
        return name + " hit your target price";
    case Kind::newVersion:
        return name + " was updated";
    case Kind::purchaseDrop:
        return name + ": " + purchaseName.value_or("In-app purchase") + " is cheaper";
    case Kind::purchaseRise:
        return name + ": " + purchaseName.value_or("In-app purchase") + " costs more";
    }
    return name;
}

std::string PriceAlertEvent::body() const
{
    if (isPurchaseKind(kind) && oldPriceText.empty()) {
        return "Open Korvane to see the new prices.";
    }
    if (kind == Kind::wentFree) {
        return "Was " + oldPriceText + kDash + "now free.";
    }
    if (kind == Kind::newVersion) {
        return version ? "Version " + *version + " is now available." : "A new version is available.";
    }
    // Drops, reached targets and single purchases end here, as in "$4.99 → $1.99".
    return oldPriceText + kArrow + newPriceText;
}

} // namespace korvane
