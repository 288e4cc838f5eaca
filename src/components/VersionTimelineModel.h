#pragma once

#include "components/RecordListModel.h"
#include "models/VersionEntry.h"

namespace korvane {

/// The shown releases of a version timeline, newest first. The display text of a row is the
/// release as text: version, date and notes.
class VersionTimelineModel : public RecordListModel<VersionEntry>
{
public:
    using RecordListModel::RecordListModel;

protected:
    bool sameContent(const VersionEntry& fresh, const VersionEntry& shown) const override { return fresh == shown; }

    QVariant recordData(const VersionEntry& entry, int row, int role) const override;
};

} // namespace korvane
