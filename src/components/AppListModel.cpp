/*
 * Serves the rows of an app list with rank, chart movement, owned mark and artwork on top of the
 * generic record model. Setters store their state and announce the roles it affects, and
 * recordData computes each value on request. Asking for artwork is also what starts its download:
 * a cached image is returned at once, otherwise a load runs and artworkArrived records how it
 * ended. The sets of loading and failed addresses keep repeated requests from starting the same
 * load again.
 */
#include "components/AppListModel.h"

#include "app/ImageLoader.h"
#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/OwnedBadge.h"

#include <QCoreApplication>
#include <QStringList>

namespace korvane {

namespace {

// Runs on by itself; the weak pointer tells whether the model is still there when the image comes.
QCoro::Task<> loadArtwork(ImageLoader& loader, std::string url, std::weak_ptr<AppListModel*> alive, CancelToken gone,
                          void (*arrived)(AppListModel&, const std::string&, bool))
{
    const auto image = co_await loader.image(url, std::move(gone));
    // The lock must come after the wait, since the model may be destroyed during it; a null result
    // means there is nobody left to tell.
    if (const auto model = alive.lock()) {
        arrived(**model, url, image.has_value());
    }
}

} // namespace

// The shared pointer stands for the model's lifetime: loads get weak copies, which expire when the
// model goes.
AppListModel::AppListModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<ITunesApp>(parent)
    , m_loader(loader)
    , m_alive(std::make_shared<AppListModel*>(this))
{}

AppListModel::~AppListModel()
{
    // Tells running loads that their images are no longer wanted; the expired weak pointer covers
    // one that still finishes.
    m_gone.cancel();
}

QHash<int, QByteArray> AppListModel::roleNames() const
{
    auto names = RecordListModel<ITunesApp>::roleNames();
    names.insert(AppRole, QByteArrayLiteral("app"));
    names.insert(TrackIdRole, QByteArrayLiteral("trackId"));
    names.insert(RankRole, QByteArrayLiteral("rank"));
    names.insert(ChangeRole, QByteArrayLiteral("change"));
    names.insert(OwnedRole, QByteArrayLiteral("owned"));
    return names;
}

void AppListModel::setShowsRank(bool shows)
{
    if (shows != m_showsRank) {
        m_showsRank = shows;
        announceAllRows({RankRole});
    }
}

void AppListModel::setMovement(std::unordered_map<std::int64_t, RankChange> movement)
{
    m_movement = std::move(movement);
    announceAllRows({ChangeRole});
}

void AppListModel::setOwnedIds(std::unordered_set<std::int64_t> ids)
{
    if (ids != m_ownedIds) {
        m_ownedIds = std::move(ids);
        // The spoken text names the owned mark, so it changes together with the role.
        announceAllRows({OwnedRole, Qt::AccessibleTextRole});
    }
}

void AppListModel::setArtworkSize(double points, double scale)
{
    if (points == m_artworkPoints && scale == m_artworkScale) {
        return;
    }
    m_artworkPoints = points;
    m_artworkScale = scale;
    // Another size asks for another address, so an image that failed at the old size can be tried
    // again.
    announceAllRows({ArtworkRole});
}

std::optional<std::string> AppListModel::artworkUrl(const ITunesApp& app) const
{
    return AppArtwork::sizedUrl(AppArtwork::artworkUrl(app), m_artworkPoints, m_artworkScale);
}

QVariant AppListModel::recordData(const ITunesApp& app, int row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return ShownText::lineFrom(app.trackName);
    case Qt::AccessibleTextRole:
        return spokenText(app, row);
    case AppRole:
        // Gives out the record's address, not a copy, so readers must not hold it across changes
        // to the list.
        return QVariant::fromValue(&app);
    case TrackIdRole:
        return QVariant::fromValue<qint64>(app.trackId);
    case RankRole:
        // Row 0 is rank 1. With ranks off the value is invalid, which AppItem::from reads as no
        // rank.
        return m_showsRank ? QVariant(row + 1) : QVariant();
    case ChangeRole: {
        const auto found = m_movement.find(app.trackId);
        return found == m_movement.end() ? QVariant() : QVariant::fromValue(found->second);
    }
    case OwnedRole:
        return m_ownedIds.contains(app.trackId);
    case ArtworkRole:
        return artwork(app);
    default:
        return {};
    }
}

// With ranks shown, row 2 is read as "No. 3", then the name, the price and, if owned, the owned
// label, joined by commas.
QString AppListModel::spokenText(const ITunesApp& app, int row) const
{
    QStringList parts;
    if (m_showsRank) {
        parts << QCoreApplication::translate("AppListModel", "No. %1").arg(row + 1);
    }
    parts << ShownText::lineFrom(app.trackName) << QString::fromStdString(app.priceText());
    if (m_ownedIds.contains(app.trackId)) {
        parts << OwnedBadge::accessibleLabel();
    }
    return parts.join(QStringLiteral(", "));
}

QVariant AppListModel::artwork(const ITunesApp& app) const
{
    const auto url = artworkUrl(app);
    if (!url) {
        return {};
    }
    if (auto image = m_loader.cachedImage(*url)) {
        return *image;
    }
    // insert reports true only for an address not already loading, so repaints during a download
    // do not start another.
    if (!m_failed.contains(*url) && m_loading.insert(*url).second) {
        loadArtwork(m_loader, *url, m_alive, m_gone, [](AppListModel& model, const std::string& arrived, bool loaded) {
            model.artworkArrived(arrived, loaded);
        });
    }
    return {};
}

void AppListModel::artworkArrived(const std::string& url, bool loaded)
{
    // Cleared on success and failure alike, so an image later dropped from the cache can be loaded
    // again.
    m_loading.erase(url);
    if (!loaded) {
        // The placeholder stays; the address is not asked again at this size.
        m_failed.insert(url);
        return;
    }
    RecordListModel<ITunesApp>::artworkArrived(url);
}

} // namespace korvane
