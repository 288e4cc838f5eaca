#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "models/ITunesApp.h"

#include <functional>

namespace korvane {

/// The results of the add-apps sheet, each with whether the destination holds it already.
class AddAppsModel : public RecordListModel<ITunesApp>
{
    Q_OBJECT

public:
    enum Role
    {
        IsAddedRole = FirstOwnRole, ///< bool
        SubtitleRole,               ///< QString: the developer and the category
        PriceRole,                  ///< QString
    };

    AddAppsModel(std::function<bool(const ITunesApp&)> isAdded, ImageLoader& loader, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    /// The destination changed: every row's mark is read again.
    void refreshAdded();

    /// The developer (seller, else artist) and the category, those present joined with " · ".
    static QString subtitle(const ITunesApp& app);

protected:
    bool sameContent(const ITunesApp& fresh, const ITunesApp& shown) const override { return fresh == shown; }

    QVariant recordData(const ITunesApp& app, int row, int role) const override;
    std::optional<std::string> rowArtworkUrl(const ITunesApp& app) const override;

private:
    std::function<bool(const ITunesApp&)> m_isAdded;
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
