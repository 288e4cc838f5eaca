#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// One alert a watchlist check found for one watched app. A plain value, never stored itself.
struct PriceAlertEvent
{
    enum class Kind
    {
        priceDrop,
        wentFree,
        targetReached,
        newVersion,
        purchaseDrop,
        purchaseRise,
    };

    std::int64_t trackId = 0;
    std::string name;
    Kind kind = Kind::priceDrop;
    /// Empty for a folded purchase event.
    std::string oldPriceText;
    std::string newPriceText;
    std::optional<std::string> version;
    std::optional<std::string> purchaseName;
    /// The storefront of the watched entry that raised it: the one its notification opens.
    std::string country;

    /// The identity text the notification identifier is built from.
    std::string id() const;
    /// The notification title.
    std::string title() const;
    /// The notification body.
    std::string body() const;
};

/// The case name, which is also how an alert record stores the kind.
std::string_view rawValue(PriceAlertEvent::Kind kind);

/// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<PriceAlertEvent::Kind> alertKindFromRaw(std::string_view raw);

/// `purchaseDrop` and `purchaseRise`.
bool isPurchaseKind(PriceAlertEvent::Kind kind);

} // namespace korvane
