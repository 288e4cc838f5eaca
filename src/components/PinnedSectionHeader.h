#pragma once

#include <QPersistentModelIndex>
#include <QWidget>

class QListView;

namespace korvane {

/// Keeps the heading of the section at the top of a list in sight over the list's viewport while the
/// rows scroll under it; the next heading pushes it up as it arrives. The model marks its heading rows
/// with `headerRole`, and the list's own delegate paints the pinned heading as it paints them in the
/// list. It takes the clicks on its own area and never the focus; a current row that would end up
/// under it is scrolled back into sight.
class PinnedSectionHeader : public QWidget
{
    Q_OBJECT

public:
    /// Made after the list has its model and delegate: it follows that model and its current row.
    PinnedSectionHeader(QListView& list, int headerRole);

    /// The heading row shown; invalid while none is (an empty list, or no heading above the top row).
    QModelIndex heading() const { return m_heading; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void followList();
    void keepInSight(const QModelIndex& current);
    bool isHeading(int row) const;
    QModelIndex rowIndex(int row) const;
    /// Where the next heading below `row` pushes the pinned one up to: zero or less.
    int pushedOffset(int row, int height) const;

    QListView& m_list;
    int m_headerRole;
    QPersistentModelIndex m_heading;
};

} // namespace korvane
