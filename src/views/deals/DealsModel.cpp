/*
 * Flattens two groups of deals into one list of rows, in which headers and deals share a type and
 * are told apart by their kind, and answers a view's role queries for both. Each call of
 * setSections() builds the whole list anew and hands it to setRecords(). Icons are asked for while
 * a row's data is read, and the address of one that arrives later is passed to artworkArrived().
 */
#include "views/deals/DealsModel.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "views/deals/DealRowDelegate.h"

#include <QCoreApplication>

namespace korvane {

namespace {

QString dealsText(const char* source)
{
    return QCoreApplication::translate("DealsPage", source);
}

void appendSection(std::vector<DealRow>& rows, DealRow::Section section, const QString& title,
                   const std::vector<Deal>& deals)
{
    // An empty group adds no header either, so no title ever stands over nothing.
    if (deals.empty()) {
        return;
    }
    DealRow header;
    header.kind = DealRow::Kind::header;
    header.section = section;
    header.title = title;
    header.count = static_cast<int>(deals.size());
    rows.push_back(std::move(header));
    for (const Deal& deal : deals) {
        DealRow row;
        row.section = section;
        row.deal = deal;
        rows.push_back(std::move(row));
    }
}

} // namespace

QString DealRow::id() const
{
    // The section is part of the id, so one app in both sections has two ids: track 42 gives
    // "free-42" and "drop-42", and the headers are "header-free" and "header-drop".
    const QString name = section == Section::goneFree ? QStringLiteral("free") : QStringLiteral("drop");
    if (kind == Kind::header) {
        return QStringLiteral("header-") + name;
    }
    return name + QLatin1Char('-') + QString::number(deal.app.trackId);
}

DealsModel::DealsModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<DealRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

void DealsModel::setSections(const std::vector<Deal>& goneFree, const std::vector<Deal>& priceDrops)
{
    std::vector<DealRow> rows;
    // The two extra places are for the headers.
    rows.reserve(goneFree.size() + priceDrops.size() + 2);
    appendSection(rows, DealRow::Section::goneFree, dealsText("Gone Free"), goneFree);
    appendSection(rows, DealRow::Section::priceDrops, dealsText("Price Drops"), priceDrops);
    setRecords(std::move(rows));
}

std::optional<std::string> DealsModel::artworkUrl(const ITunesApp& app)
{
    // Twice the side, so that the icon stays sharp on a doubled display.
    return AppArtwork::sizedUrl(AppArtwork::artworkUrl(app), kArtworkSide, 2);
}

bool DealsModel::sameContent(const DealRow& fresh, const DealRow& shown) const
{
    // The section is not compared here, as id() already carries it.
    return fresh.kind == shown.kind && fresh.title == shown.title && fresh.count == shown.count &&
           fresh.deal == shown.deal;
}

QVariant DealsModel::recordData(const DealRow& row, int, int role) const
{
    const bool header = row.kind == DealRow::Kind::header;
    switch (role) {
    case Qt::DisplayRole:
        return header ? row.title : ShownText::lineFrom(row.deal.app.trackName);
    case Qt::AccessibleTextRole:
        return header ? row.title : spokenText(row.deal);
    case IsHeaderRole:
        return header;
    case ArtworkRole:
        return header ? QVariant() : m_artwork.image(artworkUrl(row.deal.app));
    default:
        return {};
    }
}

QString DealsModel::spokenText(const Deal& deal)
{
    // One arg() call fills all four places in a single pass, so a "%2" inside an app's name is not
    // replaced. The percent sign after %4 is literal: a cut of 50 reads "50% off".
    return tr("%1, %2, down from %3, %4% off")
        .arg(ShownText::lineFrom(deal.app.trackName), DealRowDelegate::currentPriceText(deal),
             QString::fromStdString(deal.previousPriceText()), QString::number(deal.discountPercent()));
}

std::optional<std::string> DealsModel::rowArtworkUrl(const DealRow& row) const
{
    return row.kind == DealRow::Kind::deal ? artworkUrl(row.deal.app) : std::nullopt;
}

} // namespace korvane
