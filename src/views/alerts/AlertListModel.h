#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "views/alerts/AlertList.h"

namespace korvane {

/// The rows of the alerts page: a heading per day and the alert records under it.
class AlertListModel : public RecordListModel<AlertRow>
{
    Q_OBJECT

public:
    enum Role
    {
        IsReadRole = FirstOwnRole, ///< bool
    };

    explicit AlertListModel(ImageLoader& loader, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant recordData(const AlertRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const AlertRow& row) const override;

private:
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
