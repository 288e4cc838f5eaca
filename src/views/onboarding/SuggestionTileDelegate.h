#pragma once

#include <QAbstractScrollArea>
#include <QStyledItemDelegate>

namespace korvane {

/// Paints a suggested app as a tile: icon, name, price, and a tick while picked, on a tinted
/// rounded rectangle. A click or Space flips the pick. The tiles share the view's width in as many
/// equal columns as fit, each at least the minimum wide, 8 px apart.
class SuggestionTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTileHeight = 50;
    static constexpr int kMinimumTileWidth = 150;
    static constexpr int kTileGap = 8;

    /// The width of one cell (a tile and half the gap on each side) when the cells lay out in
    /// `width` pixels.
    static int cellWidth(int width);

    /// The room a wrapping left-to-right list gives its cells: it keeps the vertical scroll bar's
    /// room whether or not the bar shows, unless the bar lies over the content.
    static int layoutWidth(const QAbstractScrollArea& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace korvane
