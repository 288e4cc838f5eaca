/*
 * Turns a recorded price change into the percentage and texts shown for it, tests it against a
 * search query, and reads an app id out of typed text. The price methods work from the deal's own
 * two prices and currency; the app record lends its formatted price only when it agrees with them.
 * Typed text is trimmed and then split two ways: text made wholly of number characters is parsed
 * as a bare id, and everything else is searched for a store host and an id segment.
 */
#include "models/Deal.h"

#include "models/PriceChange.h"
#include "models/UnicodeText.h"
#include "models/UserLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace korvane {

namespace {

// The store's web hosts for app pages (current and older) and the domain before a storefront segment.
constexpr std::string_view kAppPagesHost = "apps.apple.com";
constexpr std::string_view kOlderStoreHost = "itunes.apple.com";

std::optional<std::int64_t> parseAsciiInt64(std::string_view digits)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars accepts a leading minus, so that is refused here. Parsing must also reach the
    // very end: "123a" gives nothing, and so does a number too big for 64 bits.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits.front() == '-') {
        return std::nullopt;
    }
    return value;
}

// Every code point is a number of some script (digits, letter numbers, fractions); returns how many there are.
std::optional<size_t> numericCharacterCount(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    size_t count = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT yields a negative value for ill-formed UTF-8; counting that as unassigned makes
        // the whole text non-numeric.
        const int type = c < 0 ? static_cast<int>(U_UNASSIGNED) : u_charType(c);
        if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER) {
            return std::nullopt;
        }
        ++count;
    }
    return count;
}

// The first capture of the pattern's first match in the text; patterns are compiled once and shared.
std::optional<std::string> firstCapture(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    // The status is tested before the matcher is used, since creating it may have failed, and
    // again after find, which reports its own errors there.
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string capture;
    matcher->group(1, status).toUTF8String(capture);
    return U_SUCCESS(status) ? std::optional<std::string>(capture) : std::nullopt;
}

const icu::RegexPattern& compiled(const char* expression)
{
    UErrorCode status = U_ZERO_ERROR;
    auto* pattern = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(expression), 0, status);
    if (U_FAILURE(status) || pattern == nullptr) {
        std::abort(); // the expressions are constants of this file
    }
    // The pattern is never deleted, so the references appIdFromLink keeps in its statics stay
    // valid until the program ends.
    return *pattern;
}

std::optional<Deal::AppLink> appIdFromLink(std::string_view trimmedText)
{
    static const icu::RegexPattern& idPattern = compiled("/id(\\d+)");
    static const icu::RegexPattern& storefrontPattern = compiled("apple\\.com/([a-z]{2})/");

    // Lowercasing lets a link typed in capitals match the hosts and [a-z]{2}. For example,
    // apps.apple.com/us/app/x/id123456789 gives id 123456789 and storefront us; without the us
    // segment, "app" is three letters long, so no storefront is set.
    const std::string lower = UnicodeText::lowercased(trimmedText);
    if (lower.find(kAppPagesHost) == std::string::npos && lower.find(kOlderStoreHost) == std::string::npos) {
        return std::nullopt;
    }
    const auto unicode = icu::UnicodeString::fromUTF8(lower);
    const auto digits = firstCapture(idPattern, unicode);
    // \d also matches digits of other scripts, which parseAsciiInt64 refuses.
    const auto id = digits ? parseAsciiInt64(*digits) : std::nullopt;
    if (!id) {
        return std::nullopt;
    }
    return Deal::AppLink{*id, firstCapture(storefrontPattern, unicode)};
}

} // namespace

int Deal::discountPercent() const
{
    const std::optional<double> drop = PriceChange::dropPercent(previousPrice, currentPrice, 0);
    // Prices are finite amounts; anything else has no meaningful percentage.
    if (!drop || !std::isfinite(*drop)) {
        return 0;
    }
    // Casting a double outside int's range is undefined, and a tiny previous price can get there:
    // a rise from 0.01 to 1e9 is about -1e13 percent, held at -2147483648.
    const double clamped = std::clamp(*drop, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(clamped);
}

std::string Deal::previousPriceText() const
{
    if (currency) {
        return UserLocale::currencyText(previousPrice, *currency);
    }
    return UserLocale::decimalText(previousPrice);
}

std::string Deal::currentPriceText() const
{
    const bool recordNamesIt =
        app.price == currentPrice && app.currency == currency && app.formattedPrice && !app.formattedPrice->empty();
    if (recordNamesIt) {
        return *app.formattedPrice;
    }
    if (currency) {
        return UserLocale::currencyText(currentPrice, *currency);
    }
    return UserLocale::decimalText(currentPrice);
}

bool Deal::matches(std::string_view query) const
{
    // An empty needle is found at position 0 of any text, so an empty query matches every deal.
    const std::string needle = UnicodeText::lowercased(query);
    const auto contains = [&](std::string_view haystack) {
        return UnicodeText::lowercased(haystack).find(needle) != std::string::npos;
    };
    if (contains(app.trackName)) {
        return true;
    }
    // The developer's name steps in only when the seller is unset; a seller that is set but empty
    // still wins.
    const std::string seller = app.sellerName.value_or(app.artistName.value_or(""));
    if (contains(seller)) {
        return true;
    }
    return contains(app.primaryGenreName.value_or(""));
}

std::optional<Deal::AppLink> Deal::appId(std::string_view text)
{
    const std::string_view trimmedText = UnicodeText::trimmed(text);
    if (trimmedText.empty()) {
        return std::nullopt;
    }
    if (const auto count = numericCharacterCount(trimmedText)) {
        // The count is of characters, not bytes: 1234567 is refused and 12345678 goes on. Eight
        // full-width digits also get past this test, but parseAsciiInt64 then turns them down.
        if (*count < 8) {
            return std::nullopt;
        }
        const auto id = parseAsciiInt64(trimmedText);
        return id ? std::optional<AppLink>(AppLink{*id, std::nullopt}) : std::nullopt;
    }
    return appIdFromLink(trimmedText);
}

} // namespace korvane
