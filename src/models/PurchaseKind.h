#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// What kind of purchase another app's in-app purchase is, judged from its name.
enum class PurchaseKind
{
    subscription,
    unlock,
    consumable,
    tip,
    unclear,
};

/// The classification of purchase names and the helpers it is built from. The catalog mapping
/// uses the same tables when it turns catalog data into purchase flags.
namespace PurchaseKinds {

inline constexpr std::array<std::string_view, 11> tipWords = {
    "tip",  "donate", "donation",  "buy me a", "support the dev", "coffee",
    "beer", "lunch",  "thank you", "gratuity", "contribute",
};

inline constexpr std::array<std::string_view, 20> unlockWords = {
    "lifetime",   "license",           "licence",     "full version",   "full app",      "remove ad",  "no ads",
    "ad-free",    "ad free",           "perpetual",   "forever",        "one-time",      "one time",   "permanent",
    "unlock all", "unlock everything", "product key", "activation key", "serial number", "serial key",
};

inline constexpr std::array<std::string_view, 33> consumableWords = {
    "pack",   "coin",   "gem",     "crystal",  "diamond", "gold",     "chest",  "bundle", "token",
    "credit", "ticket", "boost",   "energy",   "life",    "lives",    "spin",   "refill", "pass",
    "daily",  "weekly", "monthly", "starter",  "booster", "currency", "reward", "shard",  "battle",
    "season", "top up", "top-up",  "recharge", "voucher", "gift",
};

/// Matched as whole words only.
inline constexpr std::array<std::string_view, 5> wordUnlockWords = {"unlock", "pro", "premium", "upgrade",
                                                                    "all features"};

/// Decides the kind of one purchase; `appName` is the track name of the app that sells it.
PurchaseKind classify(std::string_view purchaseName, bool isSubscription, std::string_view appName);

/// A name that starts with a number and holds a letter: "100 gems", "3x coins" (not "100").
bool isQuantityName(std::string_view name);

/// A number followed by a duration unit: "30 days", "1-month", "12month" (not "monthly").
bool hasDurationWord(std::string_view name);

/// The lower-cased app name before its first subtitle separator, trimmed; nothing when empty.
std::optional<std::string> appBaseName(std::string_view appName);

/// What is left of a lower-cased purchase name once the app's base name is taken out: the empty
/// text when the purchase is named after the app itself, nothing when the two names are unrelated.
std::optional<std::string> removingAppName(std::string_view purchaseName, std::string_view baseName);

} // namespace PurchaseKinds

} // namespace korvane
