/*
 * Translates between picker selections, typed text and the criteria in `AppFilters`. Each
 * selection getter works out what a picker shows from the criterion plus a custom flag, and its
 * setter writes the flag and the criterion together. Choosing the custom entry seeds the row's
 * text and then runs the matching apply method, which parses that text and stores the result or
 * clears the criterion. The flags and texts persist between calls, so a custom row stays selected
 * even while its text yields no criterion.
 */
#include "components/FilterFormState.h"

#include "components/TypedPrice.h"
#include "models/LocalTime.h"
#include "models/UserLocale.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <string>

namespace korvane {

using namespace Qt::StringLiterals;

// Compared as plain text with the version presets and released labels; it holds no digits, so it
// cannot equal a version preset.
const QString FilterFormState::kCustomTag = u"custom…"_s;
// The selection getter matches these by exact equality, which works because choosing a preset
// stores the very same double.
const std::vector<double> FilterFormState::kMaxPricePresets = {2, 5, 10, 25, 50, 100};
const std::vector<std::int64_t> FilterFormState::kRatingsCountPresets = {100, 1000, 10000, 100000};
const std::vector<double> FilterFormState::kMinRatingPresets = {3, 3.5, 4, 4.5};
const std::vector<ReleasedFilter> FilterFormState::kReleasedPresets = {
    ReleasedFilter::within(1), ReleasedFilter::within(6), ReleasedFilter::within(12), ReleasedFilter::within(24)};
const QStringList FilterFormState::kMacOSVersionPresets = {u"11.0"_s, u"12.0"_s, u"13.0"_s,
                                                           u"14.0"_s, u"15.0"_s, u"26.0"_s};
const QStringList FilterFormState::kIOSVersionPresets = {u"15.0"_s, u"16.0"_s, u"17.0"_s, u"18.0"_s, u"26.0"_s};

namespace {

/// The largest double below 2^63, so that a rounded count converts to a 64-bit integer safely.
constexpr double kCountLimit = 9223372036854774784.0;

// Strips only spaces and tabs, so a line break at either end stays and makes the count and version
// parsers reject the text.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

/// The whole text as a double in the C notation, whatever the locale: a sign, decimal or "0x"
/// hexadecimal digits with an exponent, or the words for infinity and not-a-number. A value outside
/// the range of a double does not read.
std::optional<double> wholeDouble(const QString& text)
{
    std::string utf8 = text.toStdString();
    bool negative = false;
    std::size_t start = 0;
    if (!utf8.empty() && (utf8[0] == '+' || utf8[0] == '-')) {
        negative = utf8[0] == '-';
        start = 1;
    }
    auto format = std::chars_format::general;
    // `from_chars` does not accept a "0x" prefix even in hex format, so it is skipped here. A bare
    // "0x" leaves nothing to read and fails the check below.
    if (utf8.size() > start + 1 && utf8[start] == '0' && (utf8[start + 1] == 'x' || utf8[start + 1] == 'X')) {
        format = std::chars_format::hex;
        start += 2;
    }
    const char* first = utf8.data() + start;
    const char* last = utf8.data() + utf8.size();
    // One sign has already been taken. `from_chars` would accept a further minus, so without this
    // check "+-5" would read as -5.
    if (first == last || *first == '+' || *first == '-') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, format);
    // Stopping before the end means trailing text, so "1.2.3" is refused instead of reading as
    // 1.2.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// True for number characters of any script, not just 0 to 9; callers that need ASCII digits check
// further.
bool isNumeric(char32_t c)
{
    return QChar::isNumber(c);
}

// The label doubles as the picker's selection value, so the labels of the presets must differ from
// each other.
QString releasedLabel(const ReleasedFilter& filter)
{
    return QString::fromStdString(filter.label());
}

} // namespace

const QStringList& FilterFormState::versionPresets() const
{
    // Every platform other than mac gets the iOS list.
    return m_platform == Platform::mac ? kMacOSVersionPresets : kIOSVersionPresets;
}

std::optional<double> FilterFormState::maxPriceSelection(const AppFilters& filters) const
{
    // With no maximum stored, the flag alone tells a custom row whose text is empty or unreadable
    // from no choice at all.
    if (!filters.maxPrice) {
        return isCustom ? std::optional(kCustomPrice) : std::nullopt;
    }
    // The flag wins over a matching preset: typing 10 in the custom row keeps the custom entry
    // selected. A stored 7 shows as custom even with the flag off, as no preset equals it.
    if (!isCustom &&
        std::find(kMaxPricePresets.begin(), kMaxPricePresets.end(), *filters.maxPrice) != kMaxPricePresets.end()) {
        return filters.maxPrice;
    }
    return kCustomPrice;
}

void FilterFormState::setMaxPriceSelection(AppFilters& filters, std::optional<double> selection)
{
    if (!selection) {
        isCustom = false;
        filters.maxPrice.reset();
    } else if (*selection == kCustomPrice) {
        isCustom = true;
        // The text must be set before applying, which reads it. Going from the preset 25 to custom
        // starts the row at "25" and so keeps the maximum.
        customText = filters.maxPrice ? priceFieldText(*filters.maxPrice) : QString();
        applyCustomPrice(filters);
    } else {
        isCustom = false;
        filters.maxPrice = selection;
    }
}

std::int64_t FilterFormState::ratingsCountSelection(const AppFilters& filters) const
{
    const std::int64_t count = filters.minRatingCount;
    // Zero or less stands for no minimum, so the flag decides here.
    if (count <= 0) {
        return isCustomRatings ? kCustomCount : 0;
    }
    if (!isCustomRatings &&
        std::find(kRatingsCountPresets.begin(), kRatingsCountPresets.end(), count) != kRatingsCountPresets.end()) {
        return count;
    }
    return kCustomCount;
}

void FilterFormState::setRatingsCountSelection(AppFilters& filters, std::int64_t selection)
{
    if (selection == kCustomCount) {
        isCustomRatings = true;
        // Written without grouping: a minimum of 10000 becomes "10000", which parses back to the
        // same count.
        customRatingsText = filters.minRatingCount >= 1 ? QString::number(filters.minRatingCount) : QString();
        applyCustomRatings(filters);
        return;
    }
    isCustomRatings = false;
    filters.minRatingCount = selection;
}

QString FilterFormState::runsOnSelection(const AppFilters& filters) const
{
    if (filters.runsOn.kind() == OSRequirement::Kind::any) {
        return isCustomOS ? kCustomTag : QString();
    }
    const QString version = QString::fromStdString(filters.runsOn.version());
    // Versions match as text, so "14" would not select the preset "14.0".
    if (!isCustomOS && versionPresets().contains(version)) {
        return version;
    }
    return kCustomTag;
}

void FilterFormState::setRunsOnSelection(AppFilters& filters, const QString& selection)
{
    if (selection.isEmpty()) {
        isCustomOS = false;
        filters.runsOn = OSRequirement();
    } else if (selection == kCustomTag) {
        isCustomOS = true;
        customOSText = filters.runsOn.kind() == OSRequirement::Kind::atMost
                           ? QString::fromStdString(filters.runsOn.version())
                           : QString();
        applyCustomOS(filters);
    } else {
        isCustomOS = false;
        filters.runsOn = OSRequirement::atMost(selection.toStdString());
    }
}

QString FilterFormState::releasedSelection(const AppFilters& filters) const
{
    // Unlike the other pickers, the stored kind comes first, and the flag matters only when no
    // release criterion is set.
    switch (filters.released.kind()) {
    case ReleasedFilter::Kind::before:
    case ReleasedFilter::Kind::from:
        return kCustomTag;
    case ReleasedFilter::Kind::within:
        return releasedLabel(filters.released);
    case ReleasedFilter::Kind::any:
        break;
    }
    return isCustomReleased ? kCustomTag : QString();
}

void FilterFormState::setReleasedSelection(AppFilters& filters, const QString& selection)
{
    if (selection.isEmpty()) {
        isCustomReleased = false;
        filters.released = ReleasedFilter();
        return;
    }
    if (selection == kCustomTag) {
        isCustomReleased = true;
        // A year typed earlier is kept; only an empty text starts from the current local year.
        if (releasedYearText.isEmpty()) {
            releasedYearText = QString::number(LocalTime::of(Date::now()).year);
        }
        applyCustomReleased(filters);
        return;
    }
    isCustomReleased = false;
    // Reset first, so a selection matching no preset label leaves no release criterion.
    filters.released = ReleasedFilter();
    for (const auto& preset : kReleasedPresets) {
        if (releasedLabel(preset) == selection) {
            filters.released = preset;
            break;
        }
    }
}

void FilterFormState::applyCustomPrice(AppFilters& filters) const
{
    filters.maxPrice = parsePrice(customText);
}

void FilterFormState::applyCustomRatings(AppFilters& filters) const
{
    filters.minRatingCount = parseNumber(customRatingsText).value_or(0);
}

void FilterFormState::applyCustomOS(AppFilters& filters) const
{
    QString text = trimmedSpacesAndTabs(customOSText);
    // A decimal comma is taken as a dot, so "14,5" becomes "14.5".
    text.replace(u',', u'.');
    bool hasDigit = false;
    bool valid = !text.isEmpty();
    for (const char32_t c : text.toUcs4()) {
        if (isNumeric(c)) {
            hasDigit = true;
        } else if (c != U'.') {
            valid = false;
        }
    }
    // The digit test refuses text made only of dots, which the character loop lets through.
    filters.runsOn = valid && hasDigit ? OSRequirement::atMost(text.toStdString()) : OSRequirement();
}

void FilterFormState::applyCustomReleased(AppFilters& filters) const
{
    std::u32string digits;
    // Other characters are skipped, so "in 2019" gives 2019.
    for (const char32_t c : releasedYearText.toUcs4()) {
        if (isNumeric(c)) {
            digits.push_back(c);
        }
    }
    int year = 0;
    // Only exactly four digits can make a year: "19" clears the criterion, and so do four digits
    // of another script.
    bool ascii = digits.size() == 4;
    for (const char32_t c : digits) {
        ascii = ascii && c >= U'0' && c <= U'9';
        year = year * 10 + static_cast<int>(c - U'0');
    }
    if (!ascii) {
        filters.released = ReleasedFilter();
        return;
    }
    filters.released = releasedIsBefore ? ReleasedFilter::before(year) : ReleasedFilter::from(year);
}

std::optional<std::int64_t> FilterFormState::parseNumber(const QString& input)
{
    QString text = trimmedSpacesAndTabs(input).toLower();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    double multiplier = 1;
    // The suffix is cut before parsing: "2.5k" leaves "2.5" and a multiplier of 1000, giving 2500.
    if (text.endsWith(u'k')) {
        multiplier = 1000;
        text.chop(1);
    } else if (text.endsWith(u'm')) {
        multiplier = 1000000;
        text.chop(1);
    }
    for (const QChar separator : {QChar(u','), QChar(u' '), QChar(0x00A0), QChar(u'\'')}) {
        text.remove(separator);
    }
    // Without a suffix a dot counts as a thousands separator, so "1.000" is 1000; with one it
    // stays as the decimal point.
    if (multiplier == 1) {
        text.remove(u'.');
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Keeps out signs, exponents, hex and words such as "inf", which `wholeDouble` would otherwise
    // read.
    for (const char32_t c : text.toUcs4()) {
        if (!isNumeric(c) && c != U'.') {
            return std::nullopt;
        }
    }
    const auto value = wholeDouble(text);
    if (!value || !std::isfinite(*value) || *value <= 0) {
        return std::nullopt;
    }
    const double rounded = std::round(*value * multiplier);
    // Checked again after rounding, since "0.0001k" is positive but rounds from 0.1 to 0.
    if (rounded <= 0 || rounded > kCountLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

namespace {

// The lists the filters narrow may be of any storefront, so a price of any currency reads.
TypedPrice::Reading typedMaximum(const QString& text)
{
    return TypedPrice::reading(text, UserLocale::currencyCode(), UserLocale::regionCode().value_or(std::string()),
                               TypedPrice::OtherCurrencies::read);
}

} // namespace

// Zero and negative amounts count as no maximum, which also keeps `kCustomPrice`, -1, from ever
// being a typed criterion.
std::optional<double> FilterFormState::parsePrice(const QString& input)
{
    const std::optional<double> value = typedMaximum(input).amount;
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> FilterFormState::priceRefusal(const QString& input)
{
    if (input.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Uses the same reading as `parsePrice`, so the note and the stored criterion agree on whether
    // a text sets a maximum.
    const TypedPrice::Reading reading = typedMaximum(input);
    const std::string currency = UserLocale::currencyCode();
    const std::string region = UserLocale::regionCode().value_or(std::string());
    if (!reading.amount) {
        return TypedPrice::refusal(input, reading, currency, region);
    }
    // The text did read as an amount, so the reader has no refusal for it and "0" needs its own
    // message.
    if (*reading.amount <= 0) {
        return QCoreApplication::translate("FilterFormState", "A maximum must be above 0. Type a number, such as %1.")
            .arg(TypedPrice::example(currency, region));
    }
    return std::nullopt;
}

// More than two fraction digits are rounded and trailing zeros dropped: 12.50 shows as "12.5",
// with the locale's own decimal sign.
QString FilterFormState::priceFieldText(double price)
{
    using namespace icu::number;
    return QString::fromStdString(UserLocale::formattedNumber(
        "fraction0to2-ungrouped",
        NumberFormatter::with().precision(Precision::minMaxFraction(0, 2)).grouping(UNUM_GROUPING_OFF), price));
}

} // namespace korvane
