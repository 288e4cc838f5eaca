#include "components/TypedPrice.h"

#include "models/UserLocale.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <vector>

namespace korvane::TypedPrice {

namespace {

constexpr int kGroupDigits = 3;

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

// The code, the symbols Korvane writes for the currency and its symbols in each locale, longest first,
// so that "US$" goes before "$".
QStringList currencySigns(const QString& code, const std::vector<icu::Locale>& locales)
{
    QStringList signs;
    if (code.size() != 3) {
        return signs;
    }
    signs << code;
    for (const std::string& written : UserLocale::currencySymbols(code.toStdString())) {
        signs << QString::fromStdString(written);
    }
    const std::u16string isoCode = code.toStdU16String();
    for (const icu::Locale& locale : locales) {
        for (const UCurrNameStyle style : {UCURR_SYMBOL_NAME, UCURR_NARROW_SYMBOL_NAME}) {
            UErrorCode status = U_ZERO_ERROR;
            UBool isChoiceFormat = false;
            int32_t length = 0;
            const UChar* name =
                ucurr_getName(isoCode.c_str(), locale.getName(), style, &isChoiceFormat, &length, &status);
            if (U_SUCCESS(status) && name != nullptr && length > 0) {
                signs << QString::fromUtf16(name, length);
            }
        }
    }
    signs.removeDuplicates();
    std::sort(signs.begin(), signs.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return signs;
}

int fractionDigits(const QString& code)
{
    const std::u16string isoCode = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    const int digits = code.size() == 3 ? ucurr_getDefaultFractionDigits(isoCode.c_str(), &status) : 2;
    return U_SUCCESS(status) ? digits : 2;
}

// Takes one of the signs off either end of the text.
bool tookSign(QString& text, const QStringList& signs)
{
    for (const QString& sign : signs) {
        if (text.startsWith(sign, Qt::CaseInsensitive)) {
            text.remove(0, sign.size());
            return true;
        }
        if (text.endsWith(sign, Qt::CaseInsensitive)) {
            text.chop(sign.size());
            return true;
        }
    }
    return false;
}

// Takes a currency symbol of one character off either end of the text.
bool tookCurrencySymbol(QString& text)
{
    if (!text.isEmpty() && text.front().category() == QChar::Symbol_Currency) {
        text.remove(0, 1);
        return true;
    }
    if (!text.isEmpty() && text.back().category() == QChar::Symbol_Currency) {
        text.chop(1);
        return true;
    }
    return false;
}

// Takes the currency's signs, and any currency symbol, off both ends (the text is trimmed). The signs
// go first, so that "JP¥" is taken whole rather than its "¥" alone.
QString withoutCurrency(QString text, const QStringList& signs)
{
    for (bool changed = true; changed;) {
        text = text.trimmed();
        changed = tookSign(text, signs) || tookCurrencySymbol(text);
    }
    return text;
}

bool isDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isGroupingSpace(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'' || c == QChar(0x2019);
}

// Whole digits, grouped by threes with one separator or none: "1,299,000", "1 299", "12".
std::optional<QString> wholeDigits(const QString& text, std::optional<QChar> grouping)
{
    if (!grouping) {
        return isDigits(text) ? std::optional<QString>(text) : std::nullopt;
    }
    const QStringList groups = text.split(*grouping);
    const QString& first = groups.front();
    if (first.isEmpty() || first.size() > kGroupDigits || first.front() == u'0' || !isDigits(first)) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != kGroupDigits || !isDigits(groups[i])) {
            return std::nullopt;
        }
    }
    return groups.join(QString());
}

// The grouping separator the text uses in its whole part, if any: a space-like one, or the
// separator that is not the decimal one.
std::optional<QChar> groupingIn(const QString& whole, std::optional<QChar> decimal)
{
    for (const QChar c : whole) {
        if (isGroupingSpace(c) || ((c == u'.' || c == u',') && c != decimal)) {
            return c;
        }
    }
    return std::nullopt;
}

// How the text is to be read: the currency's fraction digits, and the separators of the region that
// wrote it.
struct PriceReading
{
    int currencyFractionDigits = 2;
    UserLocale::Separators separators;
};

// Whether a lone separator before three digits groups them: as the region writes numbers when it uses
// the separator at all, else when the currency has fewer fraction digits ("1,299" yen).
bool groupsThreeDigits(QChar separator, const PriceReading& reading)
{
    const QString asSeparator(separator);
    if (QString::fromStdString(reading.separators.decimal) == asSeparator) {
        return false;
    }
    if (QString::fromStdString(reading.separators.grouping) == asSeparator) {
        return true;
    }
    return reading.currencyFractionDigits < kGroupDigits;
}

// Which of "." and "," separates the fraction, if one does.
std::optional<QChar> decimalSeparator(const QString& text, const PriceReading& reading)
{
    const qsizetype point = text.lastIndexOf(u'.');
    const qsizetype comma = text.lastIndexOf(u',');
    if (point >= 0 && comma >= 0) {
        return point > comma ? u'.' : u',';
    }
    const qsizetype last = std::max(point, comma);
    if (last < 0) {
        return std::nullopt;
    }
    const QChar separator = text.at(last);
    const bool once = text.count(separator) == 1;
    const bool groupsThree = text.size() - last - 1 == kGroupDigits && groupsThreeDigits(separator, reading);
    return once && !groupsThree ? std::optional<QChar>(separator) : std::nullopt;
}

// "1.299,50" -> "1299.50"; nothing when the text is no plain amount.
std::optional<std::string> plainDecimal(const QString& text, const PriceReading& reading)
{
    const std::optional<QChar> decimal = decimalSeparator(text, reading);
    const qsizetype cut = decimal ? text.lastIndexOf(*decimal) : text.size();
    const QString whole = text.left(cut);
    const QString fraction = decimal ? text.mid(cut + 1) : QString();
    if (!isDigits(fraction) || (whole.isEmpty() && fraction.isEmpty())) {
        return std::nullopt;
    }
    const std::optional<QString> digits = whole.isEmpty() ? QString() : wholeDigits(whole, groupingIn(whole, decimal));
    if (!digits) {
        return std::nullopt;
    }
    return (digits->isEmpty() ? QStringLiteral("0") : *digits).toStdString() + "." +
           (fraction.isEmpty() ? QStringLiteral("0") : fraction).toStdString();
}

} // namespace

std::optional<double> read(const QString& text, const std::string& currency, const std::string& country)
{
    const icu::Locale storefront = storefrontLocale(country);
    const QString code = currencyOf(currency, storefront);
    const icu::Locale user = icu::Locale::createFromName(UserLocale::identifier().c_str());
    const QString amount = withoutCurrency(text, currencySigns(code, {user, storefront}));
    // A price with its sign was written as the region writes prices; a bare number as it writes numbers.
    const bool priced = amount != text.trimmed();
    const PriceReading reading{fractionDigits(code), UserLocale::separators(priced ? UserLocale::Category::monetary
                                                                                   : UserLocale::Category::numeric)};
    const std::optional<std::string> plain = plainDecimal(amount, reading);
    if (!plain) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = plain->data() + plain->size();
    const auto [stop, error] = std::from_chars(plain->data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace korvane::TypedPrice
