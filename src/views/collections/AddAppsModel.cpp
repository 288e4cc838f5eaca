/*
 * Turns found apps into the rows of the add-apps list: the base model keeps the records, and this
 * class answers for one row and role with display text, artwork, price or the added mark. The mark
 * is not kept here. The callback is asked whenever a row is read, so a change of the destination
 * has to come through refreshAdded() before views know to read again.
 */
#include "views/collections/AddAppsModel.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"

#include <QStringList>

namespace korvane {

AddAppsModel::AddAppsModel(std::function<bool(const ITunesApp&)> isAdded, ImageLoader& loader, QObject* parent)
    : RecordListModel<ITunesApp>(parent)
    , m_isAdded(std::move(isAdded))
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

QHash<int, QByteArray> AddAppsModel::roleNames() const
{
    auto names = RecordListModel<ITunesApp>::roleNames();
    names.insert(IsAddedRole, QByteArrayLiteral("isAdded"));
    names.insert(SubtitleRole, QByteArrayLiteral("subtitle"));
    names.insert(PriceRole, QByteArrayLiteral("price"));
    return names;
}

void AddAppsModel::refreshAdded()
{
    // The accessible text goes along with the mark because its ", added" ending comes from the
    // same callback.
    announceAllRows({IsAddedRole, Qt::AccessibleTextRole});
}

QString AddAppsModel::subtitle(const ITunesApp& app)
{
    QStringList parts;
    // With neither name present and the genre "Games", the join gets one part and gives "Games"
    // without a separator.
    if (const auto& developer = app.sellerName ? app.sellerName : app.artistName) {
        parts << ShownText::from(*developer);
    }
    if (app.primaryGenreName) {
        parts << ShownText::lineFrom(*app.primaryGenreName);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QVariant AddAppsModel::recordData(const ITunesApp& app, int, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return ShownText::lineFrom(app.trackName);
    case Qt::AccessibleTextRole:
        return QString(ShownText::lineFrom(app.trackName) + (m_isAdded(app) ? tr(", added") : QString()));
    case ArtworkRole:
        return m_artwork.image(AppArtwork::artworkUrl(app));
    case IsAddedRole:
        return m_isAdded(app);
    case SubtitleRole:
        return subtitle(app);
    case PriceRole:
        return QString::fromStdString(app.priceText());
    default:
        return {};
    }
}

std::optional<std::string> AddAppsModel::rowArtworkUrl(const ITunesApp& app) const
{
    return AppArtwork::artworkUrl(app);
}

} // namespace korvane
