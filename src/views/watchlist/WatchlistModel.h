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
        IsOwnedRole = FirstOwnRole, ///< bool: the app is in My Apps in any storefront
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
    std::optional<std::string> rowArtworkUrl(const WatchRow& row) const override;

private:
    /// What a screen reader hears for a card: the name, the price, the drop and the "In My Apps" mark.
    QString spokenText(const WatchedApp& app) const;

    std::vector<WatchedApp> m_watched;
    std::size_t m_dropped = 0;
    std::set<std::int64_t> m_owned;
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
