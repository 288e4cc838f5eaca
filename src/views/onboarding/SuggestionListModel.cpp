/*
 * Serves the suggested apps as a flat, checkable list whose icons load after the rows are set. The
 * selection here is a copy: setData() only emits toggled, and the tick changes when the owner
 * answers with setSelected(). Icons are cached by address in m_artwork, which is kept when the
 * rows change, so an app that comes back in a later set has its icon at once.
 */
#include "views/onboarding/SuggestionListModel.h"

#include "app/ImageLoader.h"
#include "app/ShownText.h"
#include "platform/UrlPolicy.h"

#include <QPointer>

namespace korvane {

std::optional<std::string> SuggestionListModel::artworkUrl(const ITunesApp& app)
{
    for (const auto* candidate : {&app.artworkUrl512, &app.artworkUrl100, &app.artworkUrl60}) {
        if (*candidate && !(*candidate)->empty()) {
            return UrlPolicy::isFetchable(**candidate) ? *candidate : std::nullopt;
        }
    }
    return std::nullopt;
}

void SuggestionListModel::setApps(std::vector<ITunesApp> apps, bool loadIcons)
{
    beginResetModel();
    m_apps = std::move(apps);
    endResetModel();
    if (!loadIcons) {
        return;
    }
    for (const auto& app : m_apps) {
        if (const auto url = artworkUrl(app); url && !m_artwork.count(*url)) {
            loadArtwork(*url);
        }
    }
}

SuggestionListModel::SuggestionListModel(ImageLoader& loader, QObject* parent)
    : QAbstractListModel(parent)
    , m_loader(loader)
{}

// The address is taken by value because a reference would dangle once setApps() moved on during
// the wait.
QCoro::Task<> SuggestionListModel::loadArtwork(std::string url)
{
    const QPointer self(this);
    const auto image = co_await m_loader.image(url);
    // The model may have been destroyed during the wait, so self is tested before any member is
    // touched. A failed icon leaves no entry, so a later setApps() can try it again.
    if (!self || !image) {
        co_return;
    }
    m_artwork[url] = *image;
    // The rows may have been replaced meanwhile, so they are searched anew by address; several can
    // share one icon.
    for (int row = 0; row < rowCount(); ++row) {
        if (artworkUrl(m_apps[static_cast<std::size_t>(row)]) == url) {
            emit dataChanged(index(row), index(row), {artworkRole, Qt::DecorationRole});
        }
    }
}

void SuggestionListModel::setSelected(std::set<std::int64_t> selected)
{
    m_selected = std::move(selected);
    // With no rows, the last index would be row -1.
    if (!m_apps.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    }
}

int SuggestionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_apps.size());
}

QVariant SuggestionListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ITunesApp& app = m_apps[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ShownText::lineFrom(app.trackName);
    case priceRole:
    case Qt::AccessibleDescriptionRole:
        return QString::fromStdString(app.priceText());
    case Qt::CheckStateRole:
        return m_selected.count(app.trackId) > 0 ? Qt::Checked : Qt::Unchecked;
    case trackIdRole:
        return QVariant::fromValue<qlonglong>(app.trackId);
    case artworkRole:
    case Qt::DecorationRole: {
        const auto url = artworkUrl(app);
        const auto found = url ? m_artwork.find(*url) : m_artwork.end();
        return found != m_artwork.end() ? QVariant(found->second) : QVariant();
    }
    default:
        return {};
    }
}

bool SuggestionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const auto trackId = m_apps[static_cast<std::size_t>(index.row())].trackId;
    const bool picked = value.toInt() == Qt::Checked;
    // Being in the asked state already counts as success without a signal: for a picked app,
    // Checked returns true quietly and Unchecked emits toggled.
    if (picked == (m_selected.count(trackId) > 0)) {
        return true;
    }
    emit toggled(trackId);
    return true;
}

Qt::ItemFlags SuggestionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

} // namespace korvane
