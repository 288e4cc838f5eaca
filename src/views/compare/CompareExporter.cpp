/*
 * Turns compared entries and their purchases into the texts of a comparison. The table is driven
 * by kFacts: rows walks it in order and calls each fact's function once per entry, so every row
 * has as many values as there are entries. Facts about purchases sit at the end of that list and
 * are called only with a loaded list. The storefront codes decide both the extra first row and the
 * storefront line, and columnTitles also serves the file name. No state is kept between calls.
 */
#include "views/compare/CompareExporter.h"

#include "models/FileNames.h"
#include "models/MonetizationModel.h"
#include "models/StorePrice.h"
#include "models/UserLocale.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <set>
#include <unicode/numberformatter.h>

namespace korvane::CompareExporter {

namespace {

const QString kMissing = QStringLiteral("—");

// The context must be the one given to QT_TRANSLATE_NOOP in the table below; under another name
// the labels would not be found and would stay in the source language.
QString compareText(const char* source)
{
    return QCoreApplication::translate("CompareExporter", source);
}

// Only an absent value becomes the dash; a present but empty string is shown empty.
QString orMissing(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : kMissing;
}

QString dateOrMissing(const std::optional<Date>& date)
{
    return date ? QString::fromStdString(UserLocale::abbreviatedDate(*date)) : kMissing;
}

// Needs both an average and a count above zero: an average of 0 with no ratings behind it would
// otherwise read as a bad score.
QString ratingText(const ITunesApp& app)
{
    if (!app.averageUserRating || !app.userRatingCount || *app.userRatingCount <= 0) {
        return kMissing;
    }
    namespace number = icu::number;
    // One digit in every case, so 4 and 4.5 line up as 4.0 and 4.5 where the locale writes a
    // point.
    const auto oneDigit = number::NumberFormatter::with().precision(number::Precision::fixedFraction(1));
    return QStringLiteral("★ ") +
           QString::fromStdString(UserLocale::formattedNumber("fixed1", oneDigit, *app.averageUserRating));
}

QString ratingCountText(const ITunesApp& app)
{
    if (!app.userRatingCount || *app.userRatingCount < 1) {
        return kMissing;
    }
    namespace number = icu::number;
    // Written whole with the locale's grouping, such as 12,345 in US English.
    const auto whole = number::NumberFormatter::with().precision(number::Precision::integer());
    return QString::fromStdString(UserLocale::formattedNumber("grouped0", whole, *app.userRatingCount));
}

QString developerText(const ITunesApp& app)
{
    // The artist name is used only when there is no seller name at all.
    return orMissing(app.sellerName ? app.sellerName : app.artistName);
}

QString languagesText(const ITunesApp& app)
{
    if (!app.languageCodesISO2A || app.languageCodesISO2A->empty()) {
        return kMissing;
    }
    // The table shows how many languages there are, not which; an empty list counts as missing
    // instead of 0.
    return QString::number(app.languageCodesISO2A->size());
}

QString platformText(const ITunesApp& app)
{
    // Only this one kind reads as Mac; whatever else falls to the other text, so this row has no
    // dash.
    return app.kind == "mac-software" ? compareText("Mac") : compareText("iPhone / iPad");
}

QString monetizationText(MonetizationModel model)
{
    // There is no default label, so a compiler that checks enum switches can point out a model
    // added later. Several models share a text on purpose of brevity: paid once and free both say
    // that nothing is sold inside the app.
    switch (model) {
    case MonetizationModel::paidOnce:
    case MonetizationModel::free:
        return compareText("No in-app purchases");
    case MonetizationModel::oneTimeOnly:
        return compareText("Buy once");
    case MonetizationModel::extrasOnly:
        return compareText("Extras only");
    case MonetizationModel::subscriptionPresent:
    case MonetizationModel::subscriptionOnly:
        return compareText("Has subscription");
    case MonetizationModel::hasPurchases:
        return compareText("In-app purchases");
    case MonetizationModel::subscriptionOrOneTime:
        return compareText("Buy once or subscribe");
    case MonetizationModel::unknown:
        break;
    }
    return compareText("Unknown");
}

bool isFree(const ITunesApp& app)
{
    return StorePrice::isFree(app.price, app.formattedPrice);
}

using ValueOf = QString (*)(const CompareEntry&, const std::vector<InAppPurchase>*);

// One line of the table. The label stays in the source language and is translated when rows runs,
// because the array is filled before a translator need be installed.
struct Fact
{
    const char* label;
    ValueOf value;
};

// The facts of the table in order; the purchase facts get the entry's list, null when not loaded.
const Fact kFacts[] = {
    {QT_TRANSLATE_NOOP("CompareExporter", "Price"),
     [](const CompareEntry& e, const auto*) {
         return QString::fromStdString(e.app.priceText());
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Rating"),
     [](const CompareEntry& e, const auto*) {
         return ratingText(e.app);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Ratings"),
     [](const CompareEntry& e, const auto*) {
         return ratingCountText(e.app);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Developer"),
     [](const CompareEntry& e, const auto*) {
         return developerText(e.app);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Category"),
     [](const CompareEntry& e, const auto*) {
         return orMissing(e.app.primaryGenreName);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Size"),
     [](const CompareEntry& e, const auto*) {
         return orMissing(e.app.sizeText());
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Version"),
     [](const CompareEntry& e, const auto*) {
         return orMissing(e.app.version);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Last updated"),
     [](const CompareEntry& e, const auto*) {
         return dateOrMissing(e.app.currentVersionReleaseDate);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Released"),
     [](const CompareEntry& e, const auto*) {
         return dateOrMissing(e.app.releaseDate);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Minimum OS"),
     [](const CompareEntry& e, const auto*) {
         return orMissing(e.app.minimumOsVersion);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Age rating"),
     [](const CompareEntry& e, const auto*) {
         return orMissing(e.app.contentAdvisoryRating);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Languages"),
     [](const CompareEntry& e, const auto*) {
         return languagesText(e.app);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Platform"),
     [](const CompareEntry& e, const auto*) {
         return platformText(e.app);
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Purchases"),
     [](const CompareEntry& e, const std::vector<InAppPurchase>* list) {
         // Dereferences the list without a check; rows calls this and the next fact only when the
         // list is loaded.
         return monetizationText(monetizationModel(*list, isFree(e.app), e.app.trackName));
     }},
    {QT_TRANSLATE_NOOP("CompareExporter", "Cheapest / year"),
     [](const CompareEntry&, const std::vector<InAppPurchase>* list) {
         return cheapestYearlyText(*list).value_or(kMissing);
     }},
};

// Counted from the end of kFacts. A fact that reads the purchases must be placed there and this
// number raised with it, or it would be called with a null list.
constexpr int kPurchaseFacts = 2;

// The distinct codes, compared as they are written: two entries from us and one from de give de
// and us.
std::set<std::string> storefronts(const std::vector<CompareEntry>& entries)
{
    std::set<std::string> codes;
    for (const CompareEntry& entry : entries) {
        codes.insert(entry.country);
    }
    return codes;
}

QString upper(const std::string& code)
{
    return QString::fromStdString(code).toUpper();
}

} // namespace

// Purchases without a yearly price are passed over. Prices are compared as bare numbers, so the
// list is taken to be in one currency.
std::optional<QString> cheapestYearlyText(const std::vector<InAppPurchase>& purchases)
{
    std::optional<double> cheapest;
    for (const InAppPurchase& purchase : purchases) {
        if (const auto yearly = purchase.yearlyPrice()) {
            // The first price is compared with itself and becomes the start; with 30, 20 and 25
            // the value goes 30, 20, 20.
            cheapest = std::min(cheapest.value_or(*yearly), *yearly);
        }
    }
    // The order of the tests matters: an empty list leaves no cheapest price, so front is reached
    // only when there is an element.
    if (!cheapest || purchases.front().currencyCode.value_or(std::string()).empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(UserLocale::currencyText(*cheapest, *purchases.front().currencyCode));
}

QString failedText()
{
    return compareText("Couldn't load");
}

std::vector<Row> rows(const std::vector<CompareEntry>& entries, const ComparePurchases& purchases,
                      const QString& placeholder, const ComparePurchaseFailures& failures)
{
    std::vector<Row> table;
    // With one storefront the row would repeat the same code in each column; storefrontLine can
    // say it once.
    if (storefronts(entries).size() > 1) {
        Row row{compareText("Storefront"), {}};
        for (const CompareEntry& entry : entries) {
            row.values.append(upper(entry.country));
        }
        table.push_back(row);
    }
    const int factCount = static_cast<int>(std::size(kFacts));
    for (int index = 0; index < factCount; ++index) {
        const Fact& fact = kFacts[index];
        // With fifteen facts and two about purchases, indexes 13 and 14 need the list.
        const bool needsPurchases = index >= factCount - kPurchaseFacts;
        Row row{compareText(fact.label), {}};
        for (const CompareEntry& entry : entries) {
            const auto found = purchases.find(entry.id());
            // An empty list is still found and gives a non-null pointer, so "none listed" goes to
            // the fact's function while "not loaded" does not.
            const std::vector<InAppPurchase>* list = found != purchases.end() ? &found->second : nullptr;
            if (needsPurchases && list == nullptr) {
                // A recorded failure wins over the placeholder; otherwise the cell would look as
                // if an answer were still to come.
                row.values.append(failures.contains(entry.id()) ? failedText() : placeholder);
            } else {
                row.values.append(fact.value(entry, list));
            }
        }
        table.push_back(row);
    }
    return table;
}

// No entries give no codes, so an empty comparison also gets the text for mixed storefronts.
QString storefrontLine(const std::vector<CompareEntry>& entries)
{
    const auto codes = storefronts(entries);
    if (codes.size() == 1) {
        return compareText("%1 storefront").arg(upper(*codes.begin()));
    }
    return compareText("mixed storefronts");
}

QStringList columnTitles(const QStringList& names, const std::vector<CompareEntry>& entries, bool withStorefront)
{
    QStringList titles;
    // Stops at the shorter of the two lists, so surplus names or entries are dropped instead of
    // being read out of range.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(names.size()), entries.size());
    for (std::size_t i = 0; i < count; ++i) {
        const QString& name = names[static_cast<qsizetype>(i)];
        titles.append(withStorefront ? name + QStringLiteral(" (") + upper(entries[i].country) + QStringLiteral(")")
                                     : name);
    }
    return titles;
}

QString pdfFileName(const std::vector<CompareEntry>& entries)
{
    QStringList names;
    for (const CompareEntry& entry : entries) {
        // The slash is replaced here so that a name like A/B stays readable as A-B in the file
        // name.
        names.append(QString::fromStdString(entry.app.trackName).replace(QLatin1Char('/'), QLatin1Char('-')));
    }
    // The set drops repeats, so it is smaller than the list when two names are equal. Then all the
    // titles get their storefront, not just the equal ones: Alpha (US) vs Alpha (DE) vs Beta (US).
    const bool ambiguous = QSet<QString>(names.begin(), names.end()).size() < names.size();
    QString stem = columnTitles(names, entries, ambiguous).join(QStringLiteral(" vs "));
    // Measured with the storefronts included but without the suffix added below; a stem of exactly
    // 60 characters is kept.
    if (stem.size() > 60) {
        stem = QString::number(names.size()) + QStringLiteral(" Apps");
    }
    const std::string name = QString(stem + QStringLiteral(" — Korvane Comparison")).toStdString();
    // The second name is handed over as the fallback, and the extension goes in apart from the
    // stem.
    return QString::fromStdString(FileNames::safe(name, "Korvane Comparison", ".pdf"));
}

} // namespace korvane::CompareExporter
