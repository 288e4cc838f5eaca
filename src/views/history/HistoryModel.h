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

protected:
    QVariant recordData(const ViewedRow& row, int index, int role) const override;
    std::optional<std::string> rowArtworkUrl(const ViewedRow& row) const override;

private:
    mutable ArtworkRequests m_artwork;
};

} // namespace korvane
