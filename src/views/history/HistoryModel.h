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
    explicit HistoryModel(ImageLoader& loader, QObject* parent = nullptr);

    /// A day's heading is no row to act on: the keyboard steps over it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QVariant recordData(const ViewedRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const ViewedRow& row) const override;

private:
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
