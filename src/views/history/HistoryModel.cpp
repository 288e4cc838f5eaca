#include "views/history/HistoryModel.h"

#include "components/AppArtwork.h"

namespace korvane {

HistoryModel::HistoryModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<ViewedRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    auto names = RecordListModel<ViewedRow>::roleNames();
    names.insert(ArtworkRole, QByteArrayLiteral("artwork"));
    names.insert(IsHeaderRole, QByteArrayLiteral("isHeader"));
    return names;
}

QVariant HistoryModel::recordData(const ViewedRow& row, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeader ? row.title : QString::fromStdString(row.entry.app.trackName);
    case IsHeaderRole:
        return row.isHeader;
    case ArtworkRole:
        return row.isHeader ? QVariant() : m_artwork.image(AppArtwork::artworkUrl(row.entry.app));
    default:
        return {};
    }
}

void HistoryModel::artworkArrived(const std::string& url)
{
    const auto& rows = records();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isHeader && AppArtwork::artworkUrl(rows[i].entry.app) == url) {
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed, {ArtworkRole});
        }
    }
}

} // namespace korvane
