#include "components/TypedPrice.h"

#include "models/UserLocale.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <vector>

namespace korvane::TypedPrice {

namespace {

constexpr int kGroupDigits = 3;
constexpr int kIndianGroupDigits = 2;
/// The most fraction digits a refusal writes an amount with, as the target field writes a target.
constexpr int kMostFractionDigits = 6;

/// One text that names a currency: its code or one of its symbols.
struct CurrencySign
{
    QString text;
    QString code;
    /// A narrow symbol, which the currency shares with others it is not the main one of: "¥" is the
    /// yuan's narrow symbol and the yen's own.
    bool narrow = false;
};

using CurrencySigns = std::vector<CurrencySign>;

// Every kind of space as the plain one: a sign or a price typed with spaces reads as the same text
// written with no-break spaces ("1 299,00 $ US" under fr_CA).
QString plainSpaced(QString text)
{
    for (QChar& c : text) {
        if (c.isSpace()) {
            c = u' ';
        }
    }
    return text;
}

icu::Locale storefrontLocale(const std::string& country)
{
    icu::Locale locale("und", QString::fromStdString(country).toUpper().toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    locale.addLikelySubtags(status);
    return locale;
}

// The storefront's currency when the entry names none.
QString currencyOf(const std::string& currency, const icu::Locale& storefront)
{
    if (!currency.empty()) {
        return QString::fromStdString(currency).toUpper();
    }
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucurr_forLocale(storefront.getName(), code, 4, &status);
    return U_SUCCESS(status) ? QString::fromUtf16(code, 3) : QString();
}

// The code, the symbols Korvane writes for the currency and its symbols in each locale.
void addSigns(CurrencySigns& signs, const QString& code, const std::vector<icu::Locale>& locales)
{
    if (code.size() != 3) {
        return;
    }
    signs.push_back({code, code});
    for (const std::string& written : UserLocale::currencySymbols(code.toStdString())) {
        signs.push_back({plainSpaced(QString::fromStdString(written)), code});
    }
    const std::u16string isoCode = code.toStdU16String();
    for (const icu::Locale& locale : locales) {
        for (const UCurrNameStyle style : {UCURR_SYMBOL_NAME, UCURR_NARROW_SYMBOL_NAME}) {
            const bool narrow = style == UCURR_NARROW_SYMBOL_NAME;
            UErrorCode status = U_ZERO_ERROR;
            UBool isChoiceFormat = false;
            int32_t length = 0;
            const UChar* name =
                ucurr_getName(isoCode.c_str(), locale.getName(), style, &isChoiceFormat, &length, &status);
            if (U_SUCCESS(status) && name != nullptr && length > 0) {
                signs.push_back({plainSpaced(QString::fromUtf16(name, length)), code, narrow});
            }
        }
    }
}

// Longest first, so that "US$" is taken whole rather than its "$" alone.
CurrencySigns longestFirst(CurrencySigns signs)
{
    std::stable_sort(signs.begin(), signs.end(),
                     [](const CurrencySign& a, const CurrencySign& b) { return a.text.size() > b.text.size(); });
    return signs;
}

// The signs of every currency in use, as Korvane and the user's locale write them; built once per locale.
const CurrencySigns& everyCurrencysSigns(const icu::Locale& user)
{
    thread_local std::map<std::string, CurrencySigns> cache;
    auto found = cache.find(user.getName());
    if (found != cache.end()) {
        return found->second;
    }
    CurrencySigns signs;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    for (const char* code = nullptr; U_SUCCESS(status) && (code = uenum_next(codes, nullptr, &status)) != nullptr;) {
        addSigns(signs, QString::fromLatin1(code), {user});
    }
    uenum_close(codes);
    return cache.emplace(user.getName(), longestFirst(std::move(signs))).first->second;
}

// The currencies a sign names: those it is a main symbol of, else those it is a narrow symbol of ("¥"
// names the yen alone, and so has no fraction).
QStringList currenciesNamed(const QString& text, const CurrencySigns& signs)
{
    QStringList main;
    QStringList narrow;
    for (const CurrencySign& same : signs) {
        QStringList& codes = same.narrow ? narrow : main;
        if (same.text.compare(text, Qt::CaseInsensitive) == 0 && !codes.contains(same.code)) {
            codes << same.code;
        }
    }
    return main.isEmpty() ? narrow : main;
}

// The currencies a sign at one end of the text names, taking it off; nothing when no sign stands there.
std::optional<QStringList> tookSign(QString& text, const CurrencySigns& signs)
{
    for (const CurrencySign& sign : signs) {
        const bool first = text.startsWith(sign.text, Qt::CaseInsensitive);
        if (!first && !text.endsWith(sign.text, Qt::CaseInsensitive)) {
            continue;
        }
        const QStringList codes = currenciesNamed(sign.text, signs);
        if (first) {
            text.remove(0, sign.text.size());
        } else {
            text.chop(sign.text.size());
        }
        return codes;
    }
    return std::nullopt;
}

/// The amount's text without its signs, and the currencies they name (none without a sign; empty when
/// the signs name different currencies).
struct Unsigned
{
    QString amount;
    std::optional<QStringList> currencies;
};

// Takes signs off both ends (the text is trimmed), the longest first.
Unsigned withoutSigns(QString text, const CurrencySigns& signs)
{
    Unsigned result;
    for (;;) {
        text = text.trimmed();
        std::optional<QStringList> named = tookSign(text, signs);
        if (!named) {
            break;
        }
        if (result.currencies) {
            named->removeIf([&](const QString& code) { return !result.currencies->contains(code); });
        }
        result.currencies = named;
    }
    result.amount = text;
    return result;
}

// The most fraction digits a price in one of the currencies has (none for yen).
int fractionDigits(const QStringList& codes)
{
    int most = 0;
    for (const QString& code : codes) {
        const std::u16string isoCode = code.toStdU16String();
        UErrorCode status = U_ZERO_ERROR;
        const int digits = ucurr_getDefaultFractionDigits(isoCode.c_str(), &status);
        most = std::max(most, U_SUCCESS(status) ? digits : 2);
    }
    return most;
}

bool isDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isGroupingCharacter(QChar c)
{
    return c == u'.' || c == u',' || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'' ||
           c == QChar(0x2019);
}

// Groups of three after the first ("1,299,000"), or of two before the last three, as India groups
// ("1,49,999"). There are two groups at least.
bool groupsAreWritten(const QStringList& groups)
{
    const QString& first = groups.front();
    if (first.isEmpty() || first.size() > kGroupDigits || first.front() == u'0' ||
        groups.back().size() != kGroupDigits) {
        return false;
    }
    const auto middleGroupsOf = [&groups](qsizetype size) {
        return std::all_of(groups.begin() + 1, groups.end() - 1,
                           [size](const QString& group) { return group.size() == size; });
    };
    return middleGroupsOf(kGroupDigits) || (first.size() <= kIndianGroupDigits && middleGroupsOf(kIndianGroupDigits));
}

// The whole part's digits without its grouping, which is one character used throughout, if any.
std::optional<QString> wholeDigits(const QString& whole)
{
    const auto grouping = std::find_if(whole.begin(), whole.end(), [](QChar c) { return !c.isDigit(); });
    if (grouping == whole.end()) {
        return isDigits(whole) ? std::optional<QString>(whole) : std::nullopt;
    }
    const QStringList groups = whole.split(*grouping);
    const bool digitsOnly = std::all_of(groups.begin(), groups.end(), isDigits);
    if (!isGroupingCharacter(*grouping) || !digitsOnly || !groupsAreWritten(groups)) {
        return std::nullopt;
    }
    return groups.join(QString());
}

// No limit on the fraction: a bare number has no currency to take its digits from.
constexpr int anyFraction = std::numeric_limits<int>::max();

// "1.299,50" read with "," separating the fraction -> "1299.50"; nothing when the text does not read
// so, or has more fraction digits than `maxFraction`.
std::optional<std::string> plainAmount(const QString& text, std::optional<QChar> decimal, int maxFraction)
{
    if (decimal && text.count(*decimal) != 1) {
        return std::nullopt;
    }
    const qsizetype cut = decimal ? text.indexOf(*decimal) : text.size();
    const QString whole = text.left(cut);
    const QString fraction = decimal ? text.mid(cut + 1) : QString();
    if (!isDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()) || fraction.size() > maxFraction) {
        return std::nullopt;
    }
    const std::optional<QString> digits = whole.isEmpty() ? QString() : wholeDigits(whole);
    if (!digits) {
        return std::nullopt;
    }
    return (digits->isEmpty() ? QStringLiteral("0") : *digits).toStdString() + "." +
           (fraction.isEmpty() ? QStringLiteral("0") : fraction).toStdString();
}

/// The plain amount a text names, or the two it could name (the fraction reading first).
struct NamedAmount
{
    std::optional<std::string> amount;
    std::vector<std::string> both;
};

// The amount the text names: its last "." or "," separates the fraction, or groups digits like the
// others; when both read, the region decides as it writes the character. Digits after the region's
// decimal mark that are more than the currency's fraction are never taken for a group: "4,999 US$"
// under de_DE could mean 4,999 or 4999. A currency without minor units names no amount with a
// fraction, so its sign tells the digits are grouped ("¥1,200"); without a sign such a text reads only
// where the region groups digits with the character.
NamedAmount amountNamed(const QString& text, int maxFraction, bool priced, bool wholeUnitsOnly)
{
    const qsizetype last = std::max(text.lastIndexOf(u'.'), text.lastIndexOf(u','));
    if (last < 0) {
        return {plainAmount(text, std::nullopt, maxFraction), {}};
    }
    const QChar separator = text.at(last);
    // Read with a fraction of any length first, so that one longer than the currency's is seen as one.
    const std::optional<std::string> separated = plainAmount(text, separator, anyFraction);
    const bool fractionFits = text.size() - last - 1 <= maxFraction;
    const std::optional<std::string> grouped = plainAmount(text, std::nullopt, maxFraction);
    if (!grouped) {
        return {fractionFits ? separated : std::nullopt, {}};
    }
    if (!separated) {
        return {grouped, {}};
    }
    const UserLocale::Separators region =
        UserLocale::separators(priced ? UserLocale::Category::monetary : UserLocale::Category::numeric);
    if (QString::fromStdString(region.grouping) == separator || (priced && wholeUnitsOnly)) {
        return {grouped, {}};
    }
    if (QString::fromStdString(region.decimal) == separator && fractionFits && !wholeUnitsOnly) {
        return {separated, {}};
    }
    return {std::nullopt, {*separated, *grouped}};
}

// A plain amount ("1299.50", "1e2") as a number, finite and not below 0.
std::optional<double> finiteAmount(const std::string& plain)
{
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// "1e2", "1,5E-1": a bare number with an exponent, its digits before the "e" read as any bare number.
std::optional<std::string> withExponent(const QString& text)
{
    const qsizetype e = std::max(text.lastIndexOf(u'e'), text.lastIndexOf(u'E'));
    if (e <= 0) {
        return std::nullopt;
    }
    QString exponent = text.mid(e + 1);
    if (exponent.startsWith(u'+') || exponent.startsWith(u'-')) {
        exponent.remove(0, 1);
    }
    if (exponent.isEmpty() || !isDigits(exponent)) {
        return std::nullopt;
    }
    const std::optional<std::string> mantissa = amountNamed(text.left(e), anyFraction, false, false).amount;
    if (!mantissa) {
        return std::nullopt;
    }
    return *mantissa + "e" + text.mid(e + 1).toStdString();
}

// Whether the field's currency (the storefront's when it names none) has a fraction.
bool hasMinorUnits(const std::string& currency, const std::string& country)
{
    return fractionDigits({currencyOf(currency, storefrontLocale(country))}) > 0;
}

} // namespace

Reading reading(const QString& text, const std::string& currency, const std::string& country, OtherCurrencies others)
{
    const icu::Locale storefront = storefrontLocale(country);
    const icu::Locale user = icu::Locale::createFromName(UserLocale::identifier().c_str());
    const QString ownCurrency = currencyOf(currency, storefront);
    CurrencySigns signs;
    addSigns(signs, ownCurrency, {user, storefront});
    if (others == OtherCurrencies::read) {
        const CurrencySigns& every = everyCurrencysSigns(user);
        signs.insert(signs.end(), every.begin(), every.end());
    }
    const Unsigned amount = withoutSigns(plainSpaced(text), longestFirst(std::move(signs)));
    if (amount.currencies && amount.currencies->isEmpty()) {
        return {};
    }
    if (!amount.currencies) {
        if (const std::optional<std::string> scaled = withExponent(amount.amount)) {
            return {finiteAmount(*scaled), {}};
        }
    }
    // A price with its sign has its currency's fraction digits and was written as the region writes
    // prices; a bare number as it writes numbers.
    const int maxFraction = amount.currencies ? fractionDigits(*amount.currencies) : anyFraction;
    const NamedAmount named =
        amountNamed(amount.amount, maxFraction, amount.currencies.has_value(),
                    fractionDigits(amount.currencies ? *amount.currencies : QStringList{ownCurrency}) == 0);
    Reading result;
    if (named.amount) {
        result.amount = finiteAmount(*named.amount);
    }
    for (const std::string& plain : named.both) {
        if (const std::optional<double> value = finiteAmount(plain)) {
            result.twoAmounts.push_back(*value);
        }
    }
    if (result.twoAmounts.size() != 2) {
        result.twoAmounts.clear();
    }
    return result;
}

std::optional<double> read(const QString& text, const std::string& currency, const std::string& country,
                           OtherCurrencies others)
{
    return reading(text, currency, country, others).amount;
}

QString refusal(const QString& text, const Reading& reading, const std::string& currency, const std::string& country)
{
    const QString typed = text.trimmed();
    const auto written = [](double amount) {
        return QString::fromStdString(UserLocale::numberText(amount, kMostFractionDigits));
    };
    if (reading.twoAmounts.size() == 2) {
        return QCoreApplication::translate("TypedPrice",
                                           "\u201C%1\u201D could mean %2 or %3. Type the amount you mean as "
                                           "written here.")
            .arg(typed, written(reading.twoAmounts[0]), written(reading.twoAmounts[1]));
    }
    return QCoreApplication::translate("TypedPrice", "\u201C%1\u201D is not a price. Type a number, such as %2.")
        .arg(typed, example(currency, country));
}

QString example(const std::string& currency, const std::string& country)
{
    constexpr double kWithCents = 4.99;
    constexpr double kWhole = 1200;
    return QString::fromStdString(hasMinorUnits(currency, country) ? UserLocale::numberText(kWithCents, 2)
                                                                   : UserLocale::numberText(kWhole, 0));
}

} // namespace korvane::TypedPrice
