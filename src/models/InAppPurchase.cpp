#include "models/InAppPurchase.h"

#include "models/RawInAppPurchase.h"
#include "models/StorePrice.h"
#include "models/UserLocale.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace korvane {

namespace {

constexpr double kDaysPerYear = 365.25;
constexpr double kDaysPerMonth = 30.44;

/// Reads one run of ASCII digits as a signed 64-bit number.
std::optional<std::int64_t> runValue(const std::string& digits)
{
    if (digits.empty() || digits.size() > 19) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(digits);
    if (value > 9223372036854775807ULL) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<InAppPurchase::Period> readPiece(const std::string& piece)
{
    InAppPurchase::Period period;
    std::string digits;
    for (const char c : piece) {
        if (c >= '0' && c <= '9') {
            digits += c;
            continue;
        }
        const auto value = runValue(digits);
        if (!value) {
            return std::nullopt;
        }
        switch (c) {
        case 'Y':
            period.years = *value;
            break;
        case 'M':
            period.months = *value;
            break;
        case 'W':
            period.weeks = *value;
            break;
        case 'D':
            period.days = *value;
            break;
        default:
            return std::nullopt;
        }
        digits.clear();
    }
    if (!digits.empty()) {
        return std::nullopt;
    }
    return period;
}

std::string plural(std::int64_t count, const char* one, const char* unit)
{
    return count == 1 ? std::string(one) : "every " + std::to_string(count) + " " + unit;
}

std::string roundedText(double value)
{
    const double rounded = std::round(value);
    if (std::isfinite(rounded) && std::fabs(rounded) < 9.0e18) {
        return std::to_string(static_cast<long long>(rounded));
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    return buffer;
}

} // namespace

double InAppPurchase::Period::totalDays() const
{
    return kDaysPerYear * static_cast<double>(years) + kDaysPerMonth * static_cast<double>(months) +
           7.0 * static_cast<double>(weeks) + static_cast<double>(days);
}

std::string InAppPurchase::id() const
{
    return name + "|" + recurringPeriod.value_or("") + "|" + priceFormatted.value_or("");
}

std::vector<InAppPurchase> InAppPurchase::purchases(const std::vector<RawInAppPurchase>& raw)
{
    std::vector<InAppPurchase> out;
    std::set<std::string> seen;
    for (const auto& record : raw) {
        if (!record.attributes || !record.attributes->name) {
            continue;
        }
        const auto& attributes = *record.attributes;
        InAppPurchase purchase;
        purchase.name = *attributes.name;
        purchase.details = attributes.description;
        purchase.isSubscription = attributes.isSubscription.value_or(false);
        purchase.isFamilyShareable = attributes.isFamilyShareable.value_or(false);
        purchase.productId = attributes.offerName;
        if (attributes.offers && !attributes.offers->empty()) {
            const auto& offer = attributes.offers->front();
            purchase.priceFormatted = offer.priceFormatted;
            purchase.price = StorePrice::readable(offer.price);
            purchase.currencyCode = offer.currencyCode;
            purchase.recurringPeriod = offer.recurringSubscriptionPeriod;
        }
        if (seen.insert(purchase.id()).second) {
            out.push_back(std::move(purchase));
        }
    }
    return out;
}

std::optional<InAppPurchase::Period> InAppPurchase::parsePeriod(const std::string& text)
{
    std::string upper;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt; // no designator or ASCII digit is outside ASCII
        }
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (upper.empty() || upper.front() != 'P') {
        return std::nullopt;
    }
    const std::string rest = upper.substr(1);
    std::string piece;
    for (const char c : rest) {
        if (c == 'T') {
            if (!piece.empty()) {
                break;
            }
            continue;
        }
        piece += c;
    }
    if (piece.empty()) {
        return std::nullopt;
    }
    const auto period = readPiece(piece);
    if (!period || !(period->totalDays() > 0)) {
        return std::nullopt;
    }
    return period;
}

std::string InAppPurchase::periodDescription(const Period& period)
{
    auto [y, m, w, d] = period;
    if (d >= 1 && d % 7 == 0 && period.years == 0 && period.months == 0 && period.weeks == 0) {
        w = d / 7;
        d = 0;
    }
    if (period.months >= 1 && period.months % 12 == 0 && period.years == 0) {
        y = period.months / 12;
        m = 0;
    }
    if (y >= 1 && m == 0 && w == 0 && d == 0) {
        return plural(y, "per year", "years");
    }
    if (m >= 1 && y == 0 && w == 0 && d == 0) {
        return plural(m, "per month", "months");
    }
    if (w >= 1 && y == 0 && m == 0 && d == 0) {
        return plural(w, "per week", "weeks");
    }
    if (d >= 1 && y == 0 && m == 0 && w == 0) {
        return plural(d, "per day", "days");
    }
    return "every " + roundedText(period.totalDays()) + " days";
}

std::optional<std::string> InAppPurchase::billingText() const
{
    if (!recurringPeriod) {
        return std::nullopt;
    }
    const auto period = parsePeriod(*recurringPeriod);
    return period ? periodDescription(*period) : *recurringPeriod;
}

std::optional<double> InAppPurchase::yearlyPrice() const
{
    if (!isSubscription || !price || !recurringPeriod) {
        return std::nullopt;
    }
    const auto period = parsePeriod(*recurringPeriod);
    if (!period) {
        return std::nullopt;
    }
    return *price * (kDaysPerYear / period->totalDays());
}

std::optional<std::string> InAppPurchase::yearlyPriceText() const
{
    const auto yearly = yearlyPrice();
    if (!yearly || std::fabs(parsePeriod(*recurringPeriod)->totalDays() - kDaysPerYear) < 5) {
        return std::nullopt;
    }
    const std::string amount =
        currencyCode ? UserLocale::currencyText(*yearly, *currencyCode) : UserLocale::decimalText(*yearly);
    return amount + "/year";
}

std::string InAppPurchase::historyKey() const
{
    if (productId && !productId->empty()) {
        return *productId;
    }
    return name + "|" + recurringPeriod.value_or("");
}

} // namespace korvane
