#include "components/SectionedListView.h"

namespace korvane {

SectionedListView::SectionedListView(int headingRole, QWidget* parent)
    : QListView(parent)
    , m_headingRole(headingRole)
{}

bool SectionedListView::isHeading(const QModelIndex& index) const
{
    return index.data(m_headingRole).toBool();
}

QModelIndex SectionedListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QListView::moveCursor(action, modifiers);
    if (!next.isValid() || !isHeading(next)) {
        return next;
    }
    // On to the nearest record in the key's direction, else the nearest on the other side (Home onto
    // the first heading goes down to the first record).
    const bool upwards = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveHome;
    for (const int step : {upwards ? -1 : 1, upwards ? 1 : -1}) {
        for (int row = next.row() + step; row >= 0 && row < model()->rowCount(rootIndex()); row += step) {
            const QModelIndex candidate = model()->index(row, next.column(), rootIndex());
            if (!isHeading(candidate) && !isRowHidden(row)) {
                return candidate;
            }
        }
    }
    return currentIndex();
}

} // namespace korvane
