/*
 * Turns the history's records into list data for Qt: a heading row answers with its title and no
 * artwork, an app row with its name on one line and an image looked up by URL.
 */
#include "views/history/HistoryModel.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"

namespace korvane {

HistoryModel::HistoryModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<ViewedRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const
{
    // An invalid index skips record() and takes the base class's answer, as app rows do.
    if (index.isValid() && record(index.row()).isHeader) {
        return Qt::NoItemFlags;
    }
    return RecordListModel<ViewedRow>::flags(index);
}

QVariant HistoryModel::recordData(const ViewedRow& row, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeader ? row.title : ShownText::lineFrom(row.entry.app.trackName);
    case IsHeaderRole:
        return row.isHeader;
    case ArtworkRole:
        return row.isHeader ? QVariant() : m_artwork.image(AppArtwork::artworkUrl(row.entry.app));
    default:
        return {};
    }
}

// Headings yield no URL, matching the empty ArtworkRole value above.
std::optional<std::string> HistoryModel::rowArtworkUrl(const ViewedRow& row) const
{
    return row.isHeader ? std::nullopt : AppArtwork::artworkUrl(row.entry.app);
}

} // namespace korvane
