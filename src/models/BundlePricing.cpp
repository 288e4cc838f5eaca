/*
 * Works out what a bundle saves against buying its apps singly, and fills in its artwork address.
 * savings adds up the members' prices, gives up unless the total clearly exceeds the bundle's
 * price, then has ICU write the total in the storefront's style.
 */
#include "models/BundlePricing.h"

#include "models/PriceChange.h"
#include "models/Url.h"

#include <cctype>
#include <cmath>
#include <map>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace korvane {

namespace {

// Sums of decimal prices carry small floating-point errors; a difference up to this size counts as
// no saving.
constexpr double kTolerance = 0.001;

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the placeholder
    // cannot loop. from must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string upperCased(std::string text)
{
    for (char& c : text) {
        // toupper is undefined for negative values, which a plain char may hold, hence the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

std::optional<double> BundlePricing::membersTotal(const AppBundleInfo& bundle,
                                                  const std::unordered_map<std::int64_t, ITunesApp>& members)
{
    std::map<std::int64_t, double> prices;
    for (const auto& [trackId, app] : members) {
        // Members without a price are left out rather than entered as 0, so that the total can
        // tell a missing price from a free app.
        if (app.price) {
            prices[trackId] = *app.price;
        }
    }
    return bundle.membersTotal(prices);
}

std::optional<std::string> BundlePricing::storefrontCurrencyText(double amount, const std::string& currency,
                                                                 const std::string& country)
{
    if (!std::isfinite(amount)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(icu::StringPiece(upperCased(currency)), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    const icu::Locale locale(("en_" + upperCased(country)).c_str());
    const auto formatter = icu::number::NumberFormatter::withLocale(locale).unit(unit);
    // ICU calls do nothing once status holds a failure, so the single check below covers both
    // formatting steps.
    const icu::UnicodeString formatted = formatter.formatDouble(amount, status).toString(status);
    if (U_FAILURE(status) || formatted.isEmpty()) {
        return std::nullopt;
    }
    std::string text;
    formatted.toUTF8String(text);
    return text;
}

std::optional<BundlePricing> BundlePricing::savings(const AppBundleInfo& bundle,
                                                    const std::unordered_map<std::int64_t, ITunesApp>& members,
                                                    const std::string& country)
{
    const std::optional<double> total = membersTotal(bundle, members);
    if (!total || *total <= 0 || !bundle.price || *total - *bundle.price <= kTolerance) {
        return std::nullopt;
    }
    auto text = storefrontCurrencyText(*total, bundle.currency.value_or("USD"), country);
    if (!text) {
        return std::nullopt;
    }
    // lround rounds halves away from zero: 12.5 becomes 13.
    return BundlePricing{std::move(*text), std::lround(PriceChange::dropPercent(*total, *bundle.price, 0).value_or(0))};
}

std::optional<std::string> bundleArtworkUrl(const AppBundleInfo& bundle)
{
    if (!bundle.artworkTemplate) {
        return std::nullopt;
    }
    std::string url = *bundle.artworkTemplate;
    // A template ending in "{w}x{h}{c}.{f}" ends in "128x128bb.webp" afterwards. Validity is
    // checked on the filled result.
    replaceAll(url, "{w}", "128");
    replaceAll(url, "{h}", "128");
    replaceAll(url, "{c}", "bb");
    replaceAll(url, "{f}", "webp");
    if (!isValidUrl(url)) {
        return std::nullopt;
    }
    return url;
}

} // namespace korvane
