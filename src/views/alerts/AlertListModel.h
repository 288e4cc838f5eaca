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
        ArtworkRole = Qt::UserRole + 1, ///< QImage of the app's icon, absent until loaded
        IsHeaderRole,                   ///< bool
        IsReadRole,                     ///< bool
    };

    explicit AlertListModel(ImageLoader& loader, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant recordData(const AlertRow& row, int index, int role) const override;

private:
    void artworkArrived(const std::string& url);

    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
