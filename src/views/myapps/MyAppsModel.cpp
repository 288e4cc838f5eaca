/*
 * Turns the rows built by MyAppsListing into what the list view asks for. setRows puts the
 * optional banner ahead of the rows and hands them to the base class, which then calls recordData
 * for each role. Most roles branch on the row's kind, because banner and heading rows carry only a
 * title and a count beside a default OwnedApp. Artwork is requested while a row is read, and its
 * arrival comes back through artworkArrived.
 */
#include "views/myapps/MyAppsModel.h"

#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/ToolTipText.h"

#include <QCoreApplication>

namespace korvane {

// The artwork callback captures this model, which owns m_artwork. The home folder is looked up
// once here and stays until setHomeFolder replaces it.
MyAppsModel::MyAppsModel(ImageLoader& loader, QObject* parent)
    : RecordListModel<MyAppsRow>(parent)
    , m_home(MyAppsListing::homeFolder())
    , m_artwork([this](const std::string& url) { artworkArrived(url); }, loader)
{}

void MyAppsModel::setRows(const std::optional<QString>& banner, std::vector<MyAppsRow> rows)
{
    if (banner) {
        // The banner takes index 0 and moves each other row down by one, so a view index matches
        // the model's records and not the vector passed in.
        rows.insert(rows.begin(), MyAppsRow{MyAppsRow::Kind::banner, *banner, 0, {}});
    }
    setRecords(std::move(rows));
}

QHash<int, QByteArray> MyAppsModel::roleNames() const
{
    auto names = RecordListModel<MyAppsRow>::roleNames();
    names.insert(KindRole, QByteArrayLiteral("kind"));
    names.insert(CountRole, QByteArrayLiteral("count"));
    names.insert(VersionTextRole, QByteArrayLiteral("versionText"));
    names.insert(HasUpdateRole, QByteArrayLiteral("hasUpdate"));
    return names;
}

// What the row shows, in the order it shows it: the name and its update mark, the seller and whether
// the app is installed, the version and size, and where the record came from.
QString MyAppsModel::spokenRow(const OwnedApp& app)
{
    const auto text = [](const char* source) {
        return QCoreApplication::translate("MyAppsPage", source);
    };
    // The name, the install state and the origin are spoken for each app; the other parts are left
    // out when the record lacks them, so no empty item stands between two commas.
    QStringList parts{ShownText::lineFrom(app.name)};
    if (app.hasUpdate()) {
        parts << tr("update available");
    }
    if (app.sellerName) {
        parts << ShownText::lineFrom(*app.sellerName);
    }
    parts << (app.installedPath.has_value() ? text("Installed") : text("Not installed"));
    if (app.installedVersion || app.storeVersion) {
        parts << ShownText::from(app.versionText());
    }
    if (const auto size = app.sizeText()) {
        parts << QString::fromStdString(*size);
    }
    parts << (app.isManual() ? text("Manual") : text("Scanned"));
    return parts.join(u", ");
}

QVariant MyAppsModel::recordData(const MyAppsRow& row, int, int role) const
{
    const bool isApp = row.kind == MyAppsRow::Kind::app;
    switch (role) {
    case Qt::DisplayRole:
        return isApp ? ShownText::lineFrom(row.app.name) : row.title;
    case Qt::AccessibleTextRole:
        return isApp ? spokenRow(row.app) : row.title;
    case Qt::ToolTipRole:
        return isApp ? toolTipText(MyAppsListing::installedAtText(row.app, m_home)) : QVariant();
    case KindRole:
        return static_cast<int>(row.kind);
    case CountRole:
        return row.count;
    case VersionTextRole:
        return isApp ? QString::fromStdString(row.app.versionText()) : QVariant();
    case HasUpdateRole:
        return isApp && row.app.hasUpdate();
    case ArtworkRole:
        return isApp ? m_artwork.image(AppArtwork::sizedUrl(row.app.artworkUrl, 44, 2)) : QVariant();
    default:
        return {};
    }
}

std::optional<std::string> MyAppsModel::rowArtworkUrl(const MyAppsRow& row) const
{
    // Uses the same sizedUrl arguments as the ArtworkRole case, so both name the same image;
    // change them together.
    return row.kind == MyAppsRow::Kind::app ? AppArtwork::sizedUrl(row.app.artworkUrl, 44, 2) : std::nullopt;
}

} // namespace korvane
