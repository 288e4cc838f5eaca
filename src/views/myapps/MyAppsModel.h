#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "views/myapps/MyAppsListing.h"

#include <string>
#include <vector>

namespace korvane {

/// The rows of the My Apps list: the update banner when shown, then the apps, flat or under their
/// section headings.
class MyAppsModel : public RecordListModel<MyAppsRow>
{
    Q_OBJECT

public:
    enum Role
    {
        KindRole = FirstOwnRole, ///< int: MyAppsRow::Kind
        CountRole,               ///< int: a heading's number of apps
        VersionTextRole,         ///< QString: the version column's first text
        HasUpdateRole,           ///< bool
    };

    explicit MyAppsModel(ImageLoader& loader, QObject* parent = nullptr);

    /// The banner's text (none: no banner) and the list's rows under it.
    void setRows(const std::optional<QString>& banner, std::vector<MyAppsRow> rows);

    /// The home folder the installed paths are shortened by.
    void setHomeFolder(std::string home) { m_home = std::move(home); }

    QHash<int, QByteArray> roleNames() const override;

    /// What a screen reader hears of an app's row: "Things 3, Cultured Code GmbH & Co. KG, Not installed,
    /// 3.12.6, Manual".
    static QString spokenRow(const OwnedApp& app);

protected:
    QVariant recordData(const MyAppsRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const MyAppsRow& row) const override;

private:
    std::string m_home;
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
