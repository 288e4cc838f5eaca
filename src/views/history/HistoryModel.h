#pragma once

#include "components/ArtworkRequests.h"
#include "components/RecordListModel.h"
#include "views/history/HistoryList.h"

namespace korvane {

/// The rows of the history page: a heading per day and the apps viewed that day.
class HistoryModel : public RecordListModel<ViewedRow>
{
    Q_OBJECT

public:
    enum Role
    {
        ArtworkRole = Qt::UserRole + 1, ///< QImage of the app's icon, absent until loaded
        IsHeaderRole,                   ///< bool
    };

    explicit HistoryModel(ImageLoader& loader, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

protected:
    QVariant recordData(const ViewedRow& row, int index, int role) const override;

private:
    void artworkArrived(const std::string& url);

    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
