/*
 * Writes numbers, prices and dates, and compares names, by the locale variables of the
 * environment, with ICU supplying the rules. A formatting call reads the variable for its
 * category, cuts the value down to an ICU identifier and derives from it English in the user's
 * region for words and symbols, the region's own locale for separators and currency placement, or
 * both. ICU formatters and collators are kept in per-thread maps, so they need no lock. Their keys
 * contain the identifier, so a changed variable leads to another entry instead of a stale text. An
 * ICU failure ends in a plain fallback, such as an unlocalized number or an empty text.
 */
#include "models/UserLocale.h"

#include "models/Environment.h"
#include "models/LocalTime.h"
#include "models/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

namespace korvane::UserLocale {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// category added without a variable. The return after it is reached only by a value outside the
// enumeration.
const char* variableOf(Category category)
{
    switch (category) {
    case Category::time:
        return "LC_TIME";
    case Category::numeric:
        return "LC_NUMERIC";
    case Category::monetary:
        return "LC_MONETARY";
    case Category::paper:
        return "LC_PAPER";
    }
    return "LANG";
}

// POSIX order: LC_ALL overrides every category, the category's own variable overrides LANG.
std::string environmentLocale(const char* categoryVariable)
{
    // A null category variable, as identifier() passes, drops the middle step. With
    // LC_MONETARY=de_DE, LANG=en_US and no LC_ALL, prices follow de_DE while identifier() still
    // gives en_US.
    for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
        if (auto value = name != nullptr ? Environment::nonEmptyValue(name) : std::nullopt) {
            return *value;
        }
    }
    return "C";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" have no language of their own.
std::string toIcuIdentifier(std::string posix)
{
    // Cuts at whichever of the two characters comes first, so a modifier without an encoding goes
    // too: "sr_RS@latin" becomes "sr_RS".
    if (const auto cut = posix.find_first_of(".@"); cut != std::string::npos) {
        posix.erase(cut);
    }
    // Tested after the cut, so that "C.UTF-8" is recognised as "C" and also becomes "en".
    if (posix.empty() || posix == "C" || posix == "POSIX") {
        return "en";
    }
    return posix;
}

// Besides naming a locale, this string is the first part of the formatter cache keys, which is
// what makes cached formatters follow the environment.
std::string categoryIdentifier(Category category)
{
    return toIcuIdentifier(environmentLocale(variableOf(category)));
}

// Follows LC_ALL and LANG only, since it picks the language for sorting and case folding.
// Formatted texts take their locale from formattingLocale or regionalLocale instead.
icu::Locale currentIcuLocale()
{
    return icu::Locale::createFromName(identifier().c_str());
}

// The user's own locale for the category with Latin digits: its separators and the placement of a
// currency amount are conventions of the region, its native digits would be foreign in an English text.
icu::Locale regionalLocale(Category category)
{
    icu::Locale locale = icu::Locale::createFromName(categoryIdentifier(category).c_str());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

// Accepts both cases, so callers convert the code to upper case before they look it up. The ranges
// are spelled out because std::isalpha would depend on the C locale.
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

// Right-to-left locales mark their number patterns with direction marks, which mean nothing in an
// English line and would stay in it as invisible characters.
std::string withoutDirectionMarks(std::string text)
{
    // The marks take two or three bytes in UTF-8, so the whole length of the mark is erased. The
    // search resumes at the same position because an adjacent mark has just moved there.
    for (const std::string_view mark : {"\u200E", "\u200F", "\u061C"}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.erase(at, mark.size());
        }
    }
    return text;
}

std::string format(const icu::number::LocalizedNumberFormatter& formatter, double amount)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = formatter.formatDouble(amount, status);
    // Without a result from ICU the number is still shown, but in the plain form of
    // std::to_string: 2.5 reads "2.500000".
    if (U_FAILURE(status)) {
        return std::to_string(amount);
    }
    return withoutDirectionMarks(toUtf8(formatted.toString(status)));
}

// Formatters are cached per thread under a key that names their locale and settings: building them
// is far dearer than using them.
template <typename Make>
const icu::number::LocalizedNumberFormatter& cachedFormatter(const std::string& key, Make make)
{
    // Each type of `make` instantiates the template anew and so has its own map: number and
    // currency formatters never share one. Nothing is erased, and std::map keeps its nodes in
    // place when it grows, so the returned reference stays valid for the life of the thread.
    thread_local std::map<std::string, icu::number::LocalizedNumberFormatter> cache;
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, make()).first;
    }
    return found->second;
}

// English number symbols with the decimal and grouping separators of the user's region.
icu::DecimalFormatSymbols numberSymbols()
{
    UErrorCode status = U_ZERO_ERROR;
    // Starting from the English symbols keeps the digits and signs English; only the two
    // separators are replaced below. Under de_DE "1,234.5" thus becomes "1.234,5". Both
    // constructors share one status, so the single check afterwards covers them both.
    icu::DecimalFormatSymbols symbols(formattingLocale(Category::numeric), status);
    const icu::DecimalFormatSymbols regional(regionalLocale(Category::numeric), status);
    if (U_FAILURE(status)) {
        return symbols;
    }
    using Symbol = icu::DecimalFormatSymbols::ENumberFormatSymbol;
    for (const Symbol symbol :
         {icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol}) {
        symbols.setSymbol(symbol, regional.getSymbol(symbol));
    }
    return symbols;
}

const icu::number::LocalizedNumberFormatter& numberFormatter(const std::string& key,
                                                             const icu::number::UnlocalizedNumberFormatter& settings)
{
    // On a hit `settings` is not looked at, so two different settings under one key would both
    // format like the first. A full key reads "de_DE|decimal2".
    return cachedFormatter(categoryIdentifier(Category::numeric) + "|" + key, [&] {
        return settings.locale(formattingLocale(Category::numeric)).symbols(numberSymbols());
    });
}

// The symbol English uses for the currency in the locale's region ("US$" for USD in en_DE).
std::optional<icu::UnicodeString> englishSymbol(const char16_t* isoCode, const icu::Locale& english)
{
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    // `isoCode` must end in a null character, as no length is passed for it. ICU keeps ownership
    // of the returned characters, or may hand back `isoCode` itself when it has no name for the
    // currency, so the result is copied into a string of its own.
    const UChar* name = ucurr_getName(isoCode, english.getName(), UCURR_SYMBOL_NAME, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || name == nullptr || length == 0) {
        return std::nullopt;
    }
    return icu::UnicodeString(name, length);
}

// The locales `formattingLocale` can give: English without a region, and in each region ICU has
// English for.
std::vector<icu::Locale> englishFormattingLocales()
{
    std::vector<icu::Locale> locales{icu::Locale("en")};
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string region = available[i].getCountry();
        // The length test leaves out areas with numeric codes, such as "001" for the world. A
        // region can be added twice when ICU lists a variant of its locale; currencySymbols drops
        // the repeated symbols.
        if (std::string_view(available[i].getLanguage()) == "en" && region.size() == 2) {
            locales.emplace_back("en", region.c_str());
        }
    }
    return locales;
}

// A currency amount is placed and separated as the user's region writes it, with the symbol English
// uses for the currency in that region ("4,99 €" and "2,99 US$" under de_DE, "¥500" under ja_JP).
// Whole amounts are rounded to the unit, as an axis of prices marks them.
const icu::number::LocalizedNumberFormatter& currencyFormatter(const icu::CurrencyUnit& unit, bool whole)
{
    const std::string code = toUtf8(icu::UnicodeString(unit.getISOCurrency()));
    const std::string key = (whole ? "|currency-whole:" : "|currency:") + code;
    return cachedFormatter(categoryIdentifier(Category::monetary) + key, [&] {
        const icu::Locale regional = regionalLocale(Category::monetary);
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(regional, status);
        // If ICU gives no English symbol, the one from the regional symbols stays.
        if (const auto english = englishSymbol(unit.getISOCurrency(), formattingLocale(Category::monetary))) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, *english);
        }
        const auto formatter = icu::number::NumberFormatter::withLocale(regional).unit(unit).symbols(symbols);
        // Without an explicit precision ICU uses the currency's own fraction digits, none for JPY.
        // The integer precision overrides them, so 9.99 USD reads as 10.
        return whole ? formatter.precision(icu::number::Precision::integer()) : formatter;
    });
}

/// A date in the pattern the locale uses for the skeleton, in the user's time zone now. Formatters are
/// kept per thread, locale and skeleton; the zone is read on every call so that texts follow TZ.
std::string dateText(const char* skeleton, Date date)
{
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    const std::string key = categoryIdentifier(Category::time) + "|" + skeleton;
    auto found = cache.find(key);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createInstanceForSkeleton(skeleton, formattingLocale(Category::time), status));
        // A failure gives an empty text and is not cached, so the next call tries again.
        if (U_FAILURE(status) || !format) {
            return {};
        }
        found = cache.emplace(key, std::move(format)).first;
    }
    return toUtf8(localDateText(*found->second, date));
}

std::optional<std::string> lowerCaseRegion(const icu::Locale& locale)
{
    // A missing region or a numeric one such as "419" gives nothing. Callers also use this as a
    // plain test for whether the locale names a country.
    const std::string region = locale.getCountry();
    if (region.size() != 2) {
        return std::nullopt;
    }
    std::string lower = region;
    for (char& c : lower) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

} // namespace

std::string identifier()
{
    return toIcuIdentifier(environmentLocale(nullptr));
}

icu::Locale formattingLocale(Category category)
{
    // Only the region of the user's locale survives; its language is replaced by English. The
    // calendar is fixed because ICU otherwise picks one by region, and Thailand would get Buddhist
    // years, 2567 for 2024.
    const icu::Locale user = icu::Locale::createFromName(categoryIdentifier(category).c_str());
    const std::string region = user.getCountry();
    const std::string name = (region.empty() ? std::string("en") : "en_" + region) + "@calendar=gregorian";
    return icu::Locale::createFromName(name.c_str());
}

std::optional<std::string> regionCode()
{
    return lowerCaseRegion(icu::Locale::createFromName(categoryIdentifier(Category::monetary).c_str()));
}

bool usesLetterPaper()
{
    const std::string id = categoryIdentifier(Category::paper);
    // Without a region, as with "en" for the C locale, the answer is false, rather than whatever
    // size ICU holds for the bare language.
    if (!lowerCaseRegion(icu::Locale::createFromName(id.c_str()))) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t height = 0;
    int32_t width = 0;
    // The width alone tells the two sizes apart, so the height is fetched but not compared. A
    // failed lookup counts as not Letter.
    ulocdata_getPaperSize(id.c_str(), &height, &width, &status);
    // Letter is 279 by 216 millimetres, A4 297 by 210.
    return U_SUCCESS(status) && width == 216;
}

std::string currencyCode()
{
    const std::string id = categoryIdentifier(Category::monetary);
    if (!lowerCaseRegion(icu::Locale::createFromName(id.c_str()))) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    // Room for three letters and the terminator; zero-filled, so the text has an end to be read
    // to.
    UChar code[4] = {};
    ucurr_forLocale(id.c_str(), code, 4, &status);
    return U_SUCCESS(status) ? toUtf8(icu::UnicodeString(code)) : std::string();
}

namespace {

// An amount in the currency, with the currency's own fraction digits or rounded to a whole unit.
std::string localizedAmountText(double amount, std::string_view currencyCode, bool whole)
{
    // NaN and infinities become 0, so that no price reads as "NaN" or "∞".
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    // Text that is no currency code is kept as written behind the number: 1500 with "US1" gives
    // "1,500.00 US1" in en_US, or "1,500 US1" when whole. An empty code leaves the number alone,
    // without a trailing space.
    if (!isCurrencyCode(currencyCode)) {
        std::string text = whole ? numberText(amount, 0) : decimalText(amount);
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
        return (whole ? numberText(amount, 0) : decimalText(amount)) + " " + code;
    }
    return format(currencyFormatter(unit, whole), amount);
}

} // namespace

std::vector<std::string> currencySymbols(std::string_view currencyCode)
{
    if (!isCurrencyCode(currencyCode)) {
        return {};
    }
    std::string code(currencyCode);
    for (char& c : code) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The key is the code alone, because the result covers all the English regions and does not
    // depend on the user's locale. Upper-casing first lets "usd" and "USD" share an entry.
    thread_local std::map<std::string, std::vector<std::string>> cache;
    auto found = cache.find(code);
    if (found == cache.end()) {
        icu::UnicodeString isoCode = icu::UnicodeString::fromUTF8(code);
        std::vector<std::string> symbols;
        for (const icu::Locale& english : englishFormattingLocales()) {
            const auto symbol = englishSymbol(isoCode.getTerminatedBuffer(), english);
            // A linear search keeps the symbols in the order they were found, with the one of
            // region-free English first when there is one.
            if (symbol && std::find(symbols.begin(), symbols.end(), toUtf8(*symbol)) == symbols.end()) {
                symbols.push_back(toUtf8(*symbol));
            }
        }
        found = cache.emplace(code, std::move(symbols)).first;
    }
    return found->second;
}

Separators separators(Category category)
{
    using Symbols = icu::DecimalFormatSymbols;
    // Every category but monetary gets the number separators, time and paper included.
    const bool monetary = category == Category::monetary;
    UErrorCode status = U_ZERO_ERROR;
    const Symbols regional(regionalLocale(monetary ? Category::monetary : Category::numeric), status);
    if (U_FAILURE(status)) {
        return {".", ","};
    }
    return {toUtf8(regional.getSymbol(monetary ? Symbols::kMonetarySeparatorSymbol : Symbols::kDecimalSeparatorSymbol)),
            toUtf8(regional.getSymbol(monetary ? Symbols::kMonetaryGroupingSeparatorSymbol
                                               : Symbols::kGroupingSeparatorSymbol))};
}

std::string currencyText(double amount, std::string_view currencyCode)
{
    return localizedAmountText(amount, currencyCode, false);
}

std::string wholeCurrencyText(double amount, std::string_view currencyCode)
{
    return localizedAmountText(amount, currencyCode, true);
}

int currencyFractionDigits(std::string_view currencyCode)
{
    constexpr int kUsual = 2;
    // Stricter than isCurrencyCode, which also takes lower case: "JPY" gives 0 here, "jpy" the
    // usual 2.
    if (currencyCode.size() != 3 ||
        !std::all_of(currencyCode.begin(), currencyCode.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return kUsual;
    }
    // Widening character by character is correct because the check above admits only ASCII. The
    // string also supplies the terminator ICU needs.
    const std::u16string isoCode(currencyCode.begin(), currencyCode.end());
    UErrorCode status = U_ZERO_ERROR;
    const int digits = ucurr_getDefaultFractionDigits(isoCode.c_str(), &status);
    return U_SUCCESS(status) ? digits : kUsual;
}

double roundedToCurrency(double amount, std::string_view currencyCode)
{
    // For USD the scale is 100, so 1.239 becomes 123.9, then 124, then 1.24; for JPY it is 1 and
    // 499.6 becomes 500. Halves round away from zero.
    const double scale = std::pow(10.0, currencyFractionDigits(currencyCode));
    const double rounded = std::round(amount * scale) / scale;
    // -0.001 USD rounds to -0, which compares equal to 0 and is replaced by a positive 0, so no
    // minus sign can reach a text.
    return rounded == 0 ? 0 : rounded;
}

std::string formattedNumber(const std::string& cacheKey, const icu::number::UnlocalizedNumberFormatter& settings,
                            double amount)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    // The key lands in the same map as those of decimalText and numberText, so "decimal2" and
    // "max" followed by a number are taken for their settings.
    return format(numberFormatter(cacheKey, settings), amount);
}

std::string decimalText(double amount)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    // A fixed fraction pads as well as rounds: 3 reads "3.00" in en_US.
    return format(numberFormatter("decimal2", icu::number::NumberFormatter::with().precision(
                                                  icu::number::Precision::fixedFraction(2))),
                  amount);
}

std::string numberText(double amount, int maxFractionDigits)
{
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    // The digit limit is part of the key because it is built into the formatter. Trailing zeros
    // are not padded, so 1.5 with a limit of 2 stays "1.5".
    return format(numberFormatter("max" + std::to_string(maxFractionDigits),
                                  icu::number::NumberFormatter::with().precision(
                                      icu::number::Precision::maxFraction(maxFractionDigits))),
                  amount);
}

icu::UnicodeString localDateText(icu::DateFormat& format, Date date)
{
    // Changes the caller's formatter, which stays on GMT afterwards. With an offset of 3600
    // seconds, Unix time 0 is passed on as 3,600,000 milliseconds and reads 01:00. The offset is
    // asked for this very date, so summer and winter dates can each get their own.
    format.setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString text;
    format.format((date.unixTime() + static_cast<double>(LocalTime::of(date).utcOffset)) * 1000.0, text);
    return text;
}

std::string abbreviatedDate(Date date)
{
    // The skeleton only names the fields; ICU picks order and punctuation, "Mar 5, 2024" for en_US
    // but "5 Mar 2024" for en_DE.
    return dateText("yMMMd", date);
}

std::string abbreviatedDateTime(Date date)
{
    if (date.isCalendarDay()) {
        // A day given without a time has none to show.
        return abbreviatedDate(date);
    }
    // "j" is the locale's own hour cycle, so US English reads 2:05 PM and German 14:05.
    return dateText("yMMMdjmm", date);
}

int localizedStandardCompare(std::string_view a, std::string_view b)
{
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> cache;
    const std::string id = identifier();
    auto found = cache.find(id);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(currentIcuLocale(), status));
        // Without a collator names are ordered by their bytes. Nothing is cached then, so a later
        // call tries again.
        if (U_FAILURE(status) || !collator) {
            return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
        }
        // Puts "App 2" before "App 10", which a comparison by character would reverse.
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Secondary strength ignores case but still tells accents apart: "App" equals "app", while
        // "resume" and "résumé" differ. A result of 0 therefore does not mean that the two texts
        // have the same bytes.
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
    // Both sides must be folded by the same rules to match. Under Turkish rules "I" folds to "ı",
    // so "ISPARTA" contains "ısparta" but not "isparta".
    return UnicodeText::caseFolded(text, turkic).find(UnicodeText::caseFolded(wanted, turkic)) != std::string::npos;
}

} // namespace korvane::UserLocale
