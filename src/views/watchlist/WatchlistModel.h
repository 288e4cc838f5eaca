#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "views/watchlist/WatchlistSections.h"

#include <cstdint>
#include <set>

namespace korvane {

/// The rows of the watchlist page: section headers and the cards of the watched apps.
class WatchlistModel : public RecordListModel<WatchRow>
{
    Q_OBJECT

public:
    enum Role
    {
        ArtworkRole = Qt::UserRole + 1, ///< QImage of the app's icon, absent until loaded
        IsHeaderRole,                   ///< bool
        IsOwnedRole,                    ///< bool: the app is in My Apps in any storefront
    };

    explicit WatchlistModel(ImageLoader& loader, QObject* parent = nullptr);

    /// The whole watchlist, newest added first.
    void setWatched(const std::vector<WatchedApp>& watched);

    const std::vector<WatchedApp>& watched() const { return m_watched; }

    std::size_t droppedCount() const { return m_dropped; }

    void setOwnedTrackIds(std::set<std::int64_t> trackIds);

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant recordData(const WatchRow& row, int index, int role) const override;

private:
    void artworkArrived(const std::string& url);

    std::vector<WatchedApp> m_watched;
    std::size_t m_dropped = 0;
    std::set<std::int64_t> m_owned;
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
