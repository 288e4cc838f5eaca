#pragma once

#include "components/FittedListView.h"

namespace korvane {

struct VersionEntry;

/// Draws one release of the version timeline: the rail with its dot and the line to the next
/// release, the version, its date, the "Latest" tag on the first row, and the notes, cut at three
/// lines while the timeline is collapsed.
class VersionTimelineDelegate : public FittedItemDelegate
{
    Q_OBJECT

public:
    using FittedItemDelegate::FittedItemDelegate;

    void setExpanded(bool expanded) { m_expanded = expanded; }

    int rowHeight(const QModelIndex& index, int width) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const VersionEntry* entry(const QModelIndex& index) const;

    bool m_expanded = false;
};

} // namespace korvane
