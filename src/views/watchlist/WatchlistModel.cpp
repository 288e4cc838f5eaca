/*
 * Turns the watched apps into rows for the list view and answers its role queries for headers and
 * cards. Two inputs feed it: setWatched replaces the rows, while setOwnedTrackIds changes only the
 * marks on them. They can come in either order, since the owned mark is worked out from both when
 * a role is asked for.
 */
#include "views/watchlist/WatchlistModel.h"

#include "app/ShownText.h"
#include "components/OwnedBadge.h"
#include "models/WatchlistDrops.h"

#include <QStringList>

namespace korvane {

WatchlistModel::WatchlistModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<WatchRow>(parent)
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

void WatchlistModel::setWatched(const std::vector<WatchedApp>& watched)
{
    // The list and the drop count are stored first, so whatever setRecords sets off already reads
    // the new ones.
    m_watched = watched;
    m_dropped = WatchlistDrops::dropped(watched).size();
    setRecords(WatchlistSections::rows(watched));
}

void WatchlistModel::setOwnedTrackIds(std::set<std::int64_t> trackIds)
{
    if (trackIds != m_owned) {
        m_owned = std::move(trackIds);
        // Ownership is no part of a WatchRow, so comparing rows would not reveal this change; the
        // two roles that depend on it are announced here.
        announceAllRows({IsOwnedRole, Qt::AccessibleTextRole});
    }
}

QHash<int, QByteArray> WatchlistModel::roleNames() const
{
    auto names = RecordListModel<WatchRow>::roleNames();
    names.insert(IsOwnedRole, QByteArrayLiteral("isOwned"));
    return names;
}

QVariant WatchlistModel::recordData(const WatchRow& row, int, int role) const
{
    const bool header = row.kind == WatchRow::Kind::header;
    switch (role) {
    case Qt::DisplayRole:
        return header ? row.title : ShownText::lineFrom(row.app.name);
    case Qt::AccessibleTextRole:
        return header ? row.title : spokenText(row.app);
    case IsHeaderRole:
        return header;
    case IsOwnedRole:
        // A header row carries a default WatchedApp, whose trackId must not be looked up.
        return !header && m_owned.contains(row.app.trackId);
    case ArtworkRole:
        return header ? QVariant() : m_artwork.image(row.app.artworkUrl);
    default:
        return {};
    }
}

QString WatchlistModel::spokenText(const WatchedApp& app) const
{
    QStringList parts{ShownText::lineFrom(app.name), QString::fromStdString(WatchlistDrops::currentPriceText(app))};
    if (WatchlistDrops::isDropped(app)) {
        parts << tr("down from %1").arg(QString::fromStdString(app.formatPrice(app.priceWhenAdded)));
    }
    if (m_owned.contains(app.trackId)) {
        parts << OwnedBadge::accessibleLabel();
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<std::string> WatchlistModel::rowArtworkUrl(const WatchRow& row) const
{
    return row.kind == WatchRow::Kind::card ? row.app.artworkUrl : std::nullopt;
}

} // namespace korvane
