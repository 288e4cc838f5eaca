#include "models/UserLocale.h"

#include "models/UnicodeText.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace korvane::UserLocale {

namespace {

std::string environmentLocale()
{
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" have no language of their own.
std::string toIcuIdentifier(std::string posix)
{
    if (const auto cut = posix.find_first_of(".@"); cut != std::string::npos) {
        posix.erase(cut);
    }
    if (posix.empty() || posix == "C" || posix == "POSIX") {
        return "en";
    }
    return posix;
}

icu::Locale currentIcuLocale()
{
    return icu::Locale::createFromName(identifier().c_str());
}

bool isCurrencyCode(std::string_view code)
{
    if (code.size() != 3) {
        return false;
    }
    for (char c : code) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string format(const icu::number::LocalizedNumberFormatter& formatter, double amount)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = formatter.formatDouble(amount, status);
    if (U_FAILURE(status)) {
        return std::to_string(amount);
    }
    return toUtf8(formatted.toString(status));
}

// Formatters and collators are cached per thread and locale: building them is far dearer than using them.
const icu::number::LocalizedNumberFormatter& cachedFormatter(const std::string& key,
                                                             const icu::number::UnlocalizedNumberFormatter& spec)
{
    thread_local std::map<std::string, icu::number::LocalizedNumberFormatter> cache;
    const std::string fullKey = identifier() + "|" + key;
    auto found = cache.find(fullKey);
    if (found == cache.end()) {
        found = cache.emplace(fullKey, spec.locale(currentIcuLocale())).first;
    }
    return found->second;
}

/// A date in the pattern the locale uses for the skeleton, in the time zone TZ names now. Formatters are
/// kept per thread, locale and skeleton; the zone is read on every call so that texts follow TZ.
std::string dateText(const char* skeleton, double unixTime)
{
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    const std::string key = identifier() + "|" + skeleton;
    auto found = cache.find(key);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createInstanceForSkeleton(skeleton, currentIcuLocale(), status));
        if (U_FAILURE(status) || !format) {
            return {};
        }
        found = cache.emplace(key, std::move(format)).first;
    }
    found->second->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    found->second->format(unixTime * 1000.0, text);
    return toUtf8(text);
}

} // namespace

std::string identifier()
{
    return toIcuIdentifier(environmentLocale());
}

std::optional<std::string> regionCode()
{
    const icu::Locale locale = currentIcuLocale();
    const std::string region = locale.getCountry();
    if (region.size() != 2) {
        return std::nullopt;
    }
    std::string lower = region;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string currencyText(double amount, std::string_view currencyCode)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    if (!isCurrencyCode(currencyCode)) {
        std::string text = decimalText(amount);
        if (!currencyCode.empty()) {
            text += " ";
            text += currencyCode;
        }
        return text;
    }
    std::string code(currencyCode);
    for (char& c : code) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(icu::StringPiece(code), status);
    if (U_FAILURE(status)) {
        return decimalText(amount) + " " + code;
    }
    return format(cachedFormatter("currency:" + code, icu::number::NumberFormatter::with().unit(unit)), amount);
}

std::string formattedNumber(const std::string& cacheKey, const icu::number::UnlocalizedNumberFormatter& settings,
                            double amount)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    return format(cachedFormatter(cacheKey, settings), amount);
}

std::string decimalText(double amount)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    return format(cachedFormatter("decimal2", icu::number::NumberFormatter::with().precision(
                                                  icu::number::Precision::fixedFraction(2))),
                  amount);
}

std::string numberText(double amount, int maxFractionDigits)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    return format(cachedFormatter("max" + std::to_string(maxFractionDigits),
                                  icu::number::NumberFormatter::with().precision(
                                      icu::number::Precision::maxFraction(maxFractionDigits))),
                  amount);
}

std::string abbreviatedDate(Date date)
{
    return dateText("yMMMd", date.unixTime());
}

std::string abbreviatedDateTime(Date date)
{
    // "j" is the locale's own hour cycle, so US English reads 2:05 PM and German 14:05.
    return dateText("yMMMdjmm", date.unixTime());
}

int localizedStandardCompare(std::string_view a, std::string_view b)
{
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> cache;
    const std::string id = identifier();
    auto found = cache.find(id);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(currentIcuLocale(), status));
        if (U_FAILURE(status) || !collator) {
            return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
        }
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        collator->setStrength(icu::Collator::SECONDARY);
        found = cache.emplace(id, std::move(collator)).first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto result = found->second->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

bool containsIgnoringCase(std::string_view text, std::string_view wanted)
{
    const std::string language = currentIcuLocale().getLanguage();
    const bool turkic = language == "tr" || language == "az";
    return UnicodeText::caseFolded(text, turkic).find(UnicodeText::caseFolded(wanted, turkic)) != std::string::npos;
}

} // namespace korvane::UserLocale
