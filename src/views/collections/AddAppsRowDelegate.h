#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// A result row of the add-apps sheet: icon, name with the platform glyph, developer and category,
/// price, and the "Add" / "Added" button. A click on the button, or Space on the current row, asks
/// for the toggle (the sheet takes Return on the row, before the list passes it on to Done);
/// elsewhere a click does nothing.
class AddAppsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 48;
    static constexpr int kSpacing = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Where the button of a row drawn in `rowRect` is.
    static QRectF buttonRect(const QRect& rowRect, bool added);

signals:
    void toggleRequested(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace korvane
