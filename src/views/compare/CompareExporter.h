#pragma once

#include "app/CompareEntry.h"
#include "models/InAppPurchase.h"

#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

namespace korvane {

/// The purchases of compared apps by entry id ("42-us"). A missing key: not loaded yet, or the catalog
/// could not be asked; an empty list: the catalog lists none.
using ComparePurchases = std::map<std::string, std::vector<InAppPurchase>>;

/// Why the catalog could not be asked for an entry's purchases, by entry id, in the failure's words.
using ComparePurchaseFailures = std::map<std::string, QString>;

/// What the compare page and its printable page show: labelled rows of texts, one value per entry in
/// entry order, the storefront line and the PDF's file name. Pure functions of their arguments in the
/// user's locale.
namespace CompareExporter {

struct Row
{
    QString label;
    QStringList values;

    bool operator==(const Row&) const = default;
};

/// "Storefront" (only for entries of more than one storefront), then the fifteen facts from "Price"
/// to "Cheapest / year". Purchases not loaded yet show `placeholder`, those that could not be loaded
/// failedText(); a missing fact shows "—".
std::vector<Row> rows(const std::vector<CompareEntry>& entries, const ComparePurchases& purchases,
                      const QString& placeholder, const ComparePurchaseFailures& failures = {});

/// "Couldn't load": a purchase fact whose catalog request failed, never an answer such as "None".
QString failedText();

/// "US storefront" when every entry is of one storefront, else "mixed storefronts".
QString storefrontLine(const std::vector<CompareEntry>& entries);

/// One title per name and entry, paired in order: the name, with " (US)" after it when `withStorefront`.
QStringList columnTitles(const QStringList& names, const std::vector<CompareEntry>& entries, bool withStorefront);

/// "Alpha vs Beta — Korvane Comparison.pdf"; "3 Apps — …" when the names make more than 60
/// characters; names that occur twice carry their storefront. Never holds "/", NUL or control characters.
QString pdfFileName(const std::vector<CompareEntry>& entries);

/// The lowest yearly price among the subscriptions, in the first purchase's currency; nothing when no
/// subscription qualifies or the first purchase has no currency.
std::optional<QString> cheapestYearlyText(const std::vector<InAppPurchase>& purchases);

} // namespace CompareExporter

} // namespace korvane
