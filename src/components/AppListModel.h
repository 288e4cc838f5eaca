#pragma once

#include "components/RecordListModel.h"
#include "models/ITunesApp.h"
#include "models/RankChange.h"
#include "platform/CancelToken.h"

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace korvane {

class ImageLoader;

/// The apps of a result list in display order, with what each row shows beside the record: its chart
/// rank, its movement, whether the user owns it, and its icon. The icon is loaded on first request at
/// the side the view asks for and announced with dataChanged when it arrives. Main thread.
class AppListModel : public RecordListModel<ITunesApp>
{
public:
    enum Role
    {
        AppRole = FirstOwnRole, ///< const ITunesApp*, valid until the rows change
        TrackIdRole,            ///< qint64
        RankRole,               ///< int, absent without ranks
        ChangeRole,             ///< RankChange, absent when the app has no movement
        OwnedRole,              ///< bool
    };

    /// The loader must outlive the model; by default the shared one.
    explicit AppListModel(ImageLoader& loader, QObject* parent = nullptr);
    ~AppListModel() override;

    QHash<int, QByteArray> roleNames() const override;

    /// Replaces the apps; an app's identity is its track id.
    void setApps(std::vector<ITunesApp> apps) { setRecords(std::move(apps)); }

    /// The app at position i carries rank i + 1 while true.
    void setShowsRank(bool shows);
    void setMovement(std::unordered_map<std::int64_t, RankChange> movement);
    void setOwnedIds(std::unordered_set<std::int64_t> ids);

    const std::unordered_set<std::int64_t>& ownedIds() const { return m_ownedIds; }

    /// The icon side in points and the display scale the view draws at; a change reloads the icons.
    void setArtworkSize(double points, double scale);

    /// The icon address of an app at the current artwork size.
    std::optional<std::string> artworkUrl(const ITunesApp& app) const;

protected:
    /// An app record's equality covers all its fields.
    bool sameContent(const ITunesApp& fresh, const ITunesApp& shown) const override { return fresh == shown; }

    QVariant recordData(const ITunesApp& app, int row, int role) const override;

    std::optional<std::string> rowArtworkUrl(const ITunesApp& app) const override { return artworkUrl(app); }

private:
    /// What a screen reader hears for a row: its rank, name, price and the "In My Apps" mark, as shown.
    QString spokenText(const ITunesApp& app, int row) const;
    QVariant artwork(const ITunesApp& app) const;
    void artworkArrived(const std::string& url, bool loaded);

    ImageLoader& m_loader;
    bool m_showsRank = false;
    std::unordered_map<std::int64_t, RankChange> m_movement;
    std::unordered_set<std::int64_t> m_ownedIds;
    double m_artworkPoints = 44;
    double m_artworkScale = 1;
    /// Addresses asked of the loader and not yet back; each is asked once.
    mutable std::set<std::string> m_loading;
    /// Addresses whose load failed.
    std::set<std::string> m_failed;
    /// Tells a load's end whether the model still lives.
    std::shared_ptr<AppListModel*> m_alive;
    /// Cancelled with the model: its icons still waiting for their turn are not loaded.
    CancelToken m_gone;
};

} // namespace korvane

Q_DECLARE_METATYPE(const korvane::ITunesApp*)
Q_DECLARE_METATYPE(korvane::RankChange)
