/*
 * Turns a report's input into a flat, ordered list of text blocks for the printed page. `pdfPage`
 * decides which sections appear, and the helpers append to the one vector it passes along, so the
 * order of calls is the order on paper. Text taken from the input goes through `text` or
 * `longText`, which bound its length before it reaches a block. A section opens with its heading,
 * which must be followed by another block because headings are kept on the page of the next one.
 */
#include "views/reports/AppReportPage.h"

#include "components/AppArtwork.h"
#include "models/AppReview.h"
#include "models/RecordRules.h"
#include "models/UserLocale.h"

#include <QCoreApplication>
#include <QStringList>

namespace korvane::AppReportExporter {

namespace {

using Kind = ReportPageBlock::Kind;

constexpr std::size_t kPrintedVersions = 10;
constexpr std::size_t kPrintedReviews = 5;
// Widths in points, one for each cell of a row. The four add up to 500, which fits the 523 points
// that A4 (595 wide) leaves between two 36-point print margins.
const std::vector<double> kPurchaseColumns = {220, 90, 100, 90};
const std::vector<double> kPriceColumns = {200, 120};

// The values follow the field order of `ReportPageBlock`, so reordering its fields means changing
// this line too. The artwork address starts empty; `pdfPage` sets it on the header block alone.
ReportPageBlock block(Kind kind, std::vector<QString> texts, bool tinted = false, std::vector<double> columns = {})
{
    return {kind, std::move(texts), tinted, std::move(columns), std::nullopt};
}

// The store sends texts of any length; a report shows as much of each as a reader reads, so that no
// page is laid out from a name of a megabyte. A line (a name, a cell, a title) is cut far beyond any real
// one; a text of paragraphs (a review, release notes, a description) beyond the store's own limits.
constexpr qsizetype kLongestLine = 400;
constexpr qsizetype kLongestText = 6000;

// Lengths count UTF-16 units, and `most` must be at least 1. A shortened text gets an ellipsis on
// top, so it can be `most` + 1 units long.
QString cut(const QString& text, qsizetype most)
{
    if (text.size() <= most) {
        return text;
    }
    // A character outside the basic plane takes two units, and cutting between them would leave a
    // broken half. With `most` 400 and a high surrogate at index 399, 399 units are kept and the
    // pair is dropped whole.
    const qsizetype kept = text.at(most - 1).isHighSurrogate() ? most - 1 : most;
    return text.first(kept) + QChar(0x2026);
}

QString text(const std::string& value)
{
    return cut(QString::fromStdString(value), kLongestLine);
}

QString longText(const std::string& value)
{
    return cut(QString::fromStdString(value), kLongestText);
}

void addHeading(std::vector<ReportPageBlock>& blocks, const char* title)
{
    blocks.push_back(block(Kind::sectionHeading, {QString::fromUtf8(title)}));
}

/// A table: its header row, then the data rows with every second one tinted.
void addTable(std::vector<ReportPageBlock>& blocks, const std::vector<double>& columns, std::vector<QString> header,
              const std::vector<std::vector<QString>>& rows)
{
    blocks.push_back(block(Kind::tableHeader, std::move(header), false, columns));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Rows 1, 3, 5 and so on are tinted, so the first row under the header stays plain. Each
        // block gets its own copy of the widths, as a page can break between any two rows.
        blocks.push_back(block(Kind::tableRow, rows[index], index % 2 == 1, columns));
    }
}

// `note` holds %1 for the number of entries left out.
// `one` when a single item is beyond the printed ones, else `many` with the number for its %1.
void addFootnote(std::vector<ReportPageBlock>& blocks, std::size_t beyond, const char* one, const char* many)
{
    // The callers pass strings marked with QT_TRANSLATE_NOOP, and the lookup happens here. The
    // context name must be the same in both places or the translation is not found.
    const QString note = beyond == 1 ? QCoreApplication::translate("AppReportExporter", one)
                                     : QCoreApplication::translate("AppReportExporter", many).arg(beyond);
    blocks.push_back(block(Kind::footnote, {note}));
}

void addDescription(std::vector<ReportPageBlock>& blocks, const std::string& description)
{
    addHeading(blocks, "Description");
    // The limit applies to the whole description before it is split, not to each paragraph. Single
    // line breaks stay inside a paragraph. Four in a row give an empty piece between two texts,
    // which the check below drops; after three, the leftover break is trimmed off the next piece.
    for (const QString& piece : longText(description).split(QStringLiteral("\n\n"))) {
        const QString paragraph = piece.trimmed();
        if (!paragraph.isEmpty()) {
            blocks.push_back(block(Kind::paragraph, {paragraph}));
        }
    }
}

void addPurchases(std::vector<ReportPageBlock>& blocks, const std::vector<InAppPurchase>& purchases)
{
    addHeading(blocks, "In-App Purchases");
    std::vector<std::vector<QString>> rows;
    for (const InAppPurchase& purchase : purchases) {
        const PurchaseCells cells = purchaseCells(purchase);
        rows.push_back({text(purchase.name), text(cells.price), text(cells.billing), text(cells.perYear)});
    }
    addTable(blocks, kPurchaseColumns,
             {QStringLiteral("Item"), QStringLiteral("Price"), QStringLiteral("Billing"), QStringLiteral("Per year")},
             rows);
}

void addPriceHistory(std::vector<ReportPageBlock>& blocks, const std::vector<PricePointData>& points)
{
    addHeading(blocks, "Price History");
    std::vector<std::vector<QString>> rows;
    for (const PricePointData& point : points) {
        // A price of exactly zero is printed as a word instead of a number.
        const QString price = point.price == 0 ? QStringLiteral("Free") : text(UserLocale::decimalText(point.price));
        rows.push_back({text(UserLocale::abbreviatedDateTime(point.date)), price});
    }
    addTable(blocks, kPriceColumns, {QStringLiteral("Date"), QStringLiteral("Price")}, rows);
}

void addVersions(std::vector<ReportPageBlock>& blocks, const std::vector<VersionEntry>& versions)
{
    addHeading(blocks, "Version History");
    // Takes entries from the front in the order given. The footnote calls the rest older, which
    // holds when the list runs from newest to oldest.
    for (std::size_t index = 0; index < versions.size() && index < kPrintedVersions; ++index) {
        const VersionEntry& version = versions[index];
        std::vector<QString> texts = {
            text(version.version + " \u2014 " + UserLocale::abbreviatedDate(version.releaseDate))};
        // The notes are left out both when absent and when empty, so a version block has either
        // one text or two.
        if (version.releaseNotes && !version.releaseNotes->empty()) {
            texts.push_back(longText(*version.releaseNotes));
        }
        blocks.push_back(block(Kind::version, std::move(texts)));
    }
    // The comparison also keeps the unsigned subtraction from wrapping. With 13 versions, 10 are
    // printed and the note says 3; with exactly 10 there is no note.
    if (versions.size() > kPrintedVersions) {
        addFootnote(blocks, versions.size() - kPrintedVersions,
                    QT_TRANSLATE_NOOP("AppReportExporter", "\u2026 1 older version not shown."),
                    QT_TRANSLATE_NOOP("AppReportExporter", "\u2026 %1 older versions not shown."));
    }
}

void addReviews(std::vector<ReportPageBlock>& blocks, const std::vector<AppReview>& reviews)
{
    addHeading(blocks, "Reviews");
    for (std::size_t index = 0; index < reviews.size() && index < kPrintedReviews; ++index) {
        const AppReview& review = reviews[index];
        // The four texts are told apart by position, so an empty title still takes its place.
        blocks.push_back(block(Kind::review, {text(AppReview::stars(review.rating)), text(review.title),
                                              longText(review.body), text("\u2014 " + review.userName)}));
    }
    if (reviews.size() > kPrintedReviews) {
        addFootnote(blocks, reviews.size() - kPrintedReviews,
                    QT_TRANSLATE_NOOP("AppReportExporter", "\u2026 1 more review on the App Store."),
                    QT_TRANSLATE_NOOP("AppReportExporter", "\u2026 %1 more reviews on the App Store."));
    }
}

/// A part that could not be loaded stands under its heading, saying so.
void addFailed(std::vector<ReportPageBlock>& blocks, const char* title, const PartFailure& failure)
{
    addHeading(blocks, title);
    blocks.push_back(block(Kind::paragraph, {longText(failedPartText(failure))}));
}

} // namespace

// For purchases, prices, versions and reviews a failure is checked first and wins over any data
// that did arrive. A part with neither a failure nor enough data gets no heading at all.
std::vector<ReportPageBlock> pdfPage(const Input& input, Date now)
{
    const ITunesApp& app = input.app;
    ReportPageBlock header = block(Kind::header, {text(app.trackName)});
    // Without a developer the price line moves up to second place, so the header has two or three
    // texts and the price line is the last of them.
    if (const auto developer = RecordRules::sellerOf(app)) {
        header.texts.push_back(text(*developer));
    }
    header.texts.push_back(text(priceLine(input)));
    header.artworkUrl = AppArtwork::artworkUrl(app);

    std::vector<ReportPageBlock> blocks = {std::move(header)};
    if (const auto failures = failuresLine(input)) {
        blocks.push_back(block(Kind::paragraph, {longText(*failures)}));
    }
    addHeading(blocks, "Overview");
    const auto rows = overviewRows(input);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Unlike in the tables, the first row is tinted here, as no header row stands above it.
        blocks.push_back(block(Kind::overviewRow, {text(rows[index].label), text(rows[index].value)}, index % 2 == 0));
    }
    // The order is reversed here: a description that is present is printed even if loading the
    // details failed.
    if (app.description && !app.description->empty()) {
        addDescription(blocks, *app.description);
    } else if (const PartFailure* failure = failureOf(input, Part::details)) {
        addFailed(blocks, "Description", *failure);
    }
    if (const PartFailure* failure = failureOf(input, Part::inAppPurchases)) {
        addFailed(blocks, "In-App Purchases", *failure);
    } else if (!input.enrichment.inAppPurchases.empty()) {
        addPurchases(blocks, input.enrichment.inAppPurchases);
    }
    if (const PartFailure* failure = failureOf(input, Part::priceHistory)) {
        // One recorded point shows no change, so the table needs at least two.
        addFailed(blocks, "Price History", *failure);
    } else if (input.priceHistory.size() >= 2) {
        addPriceHistory(blocks, input.priceHistory);
    }
    if (const PartFailure* failure = failureOf(input, Part::versionHistory)) {
        addFailed(blocks, "Version History", *failure);
    } else if (!input.enrichment.versions.empty()) {
        addVersions(blocks, input.enrichment.versions);
    }
    if (const PartFailure* failure = failureOf(input, Part::reviews)) {
        addFailed(blocks, "Reviews", *failure);
    } else if (!input.enrichment.reviews.empty()) {
        addReviews(blocks, input.enrichment.reviews);
    }
    blocks.push_back(
        block(Kind::footer, {QCoreApplication::translate("AppReportExporter", "Exported from Korvane on %1.")
                                 .arg(text(UserLocale::abbreviatedDateTime(now)))}));
    return blocks;
}

} // namespace korvane::AppReportExporter
