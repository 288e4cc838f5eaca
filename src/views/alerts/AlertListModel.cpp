#include "views/alerts/AlertListModel.h"

namespace korvane {

AlertListModel::AlertListModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<AlertRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QHash<int, QByteArray> AlertListModel::roleNames() const
{
    auto names = RecordListModel<AlertRow>::roleNames();
    names.insert(ArtworkRole, QByteArrayLiteral("artwork"));
    names.insert(IsHeaderRole, QByteArrayLiteral("isHeader"));
    names.insert(IsReadRole, QByteArrayLiteral("isRead"));
    return names;
}

QVariant AlertListModel::recordData(const AlertRow& row, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeader ? row.title : QString::fromStdString(row.record.title());
    case IsHeaderRole:
        return row.isHeader;
    case IsReadRole:
        return row.isHeader || row.record.isRead;
    case ArtworkRole:
        return row.isHeader ? QVariant() : m_artwork.image(row.record.artworkUrl);
    default:
        return {};
    }
}

void AlertListModel::artworkArrived(const std::string& url)
{
    const auto& rows = records();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isHeader && rows[i].record.artworkUrl == url) {
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed, {ArtworkRole});
        }
    }
}

} // namespace korvane
