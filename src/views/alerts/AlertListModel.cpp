/*
 * Answers the view's role queries for the alerts page from AlertRow values, with headings and
 * records told apart by isHeader.
 */
#include "views/alerts/AlertListModel.h"

namespace korvane {

AlertListModel::AlertListModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<AlertRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QHash<int, QByteArray> AlertListModel::roleNames() const
{
    auto names = RecordListModel<AlertRow>::roleNames();
    names.insert(IsReadRole, QByteArrayLiteral("isRead"));
    return names;
}

QVariant AlertListModel::recordData(const AlertRow& row, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeader ? row.title : row.recordTitle();
    case IsHeaderRole:
        return row.isHeader;
    case IsReadRole:
        // Headings count as read, so they never look like unread alerts.
        return row.isHeader || row.record.isRead;
    case ArtworkRole:
        // Artwork is asked for only when a view queries this role; arrivals come back through
        // artworkArrived.
        return row.isHeader ? QVariant() : m_artwork.image(row.record.artworkUrl);
    default:
        return {};
    }
}

std::optional<std::string> AlertListModel::rowArtworkUrl(const AlertRow& row) const
{
    // A heading has no artwork, so no arriving image belongs to it.
    return row.isHeader ? std::nullopt : row.record.artworkUrl;
}

} // namespace korvane
