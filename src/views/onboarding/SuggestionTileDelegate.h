#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// Paints a suggested app as a tile: icon, name, price, and a tick while picked, on a tinted
/// rounded rectangle. A click or Space flips the pick.
class SuggestionTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTileHeight = 50;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace korvane
