#pragma once

#include <QStyledItemDelegate>

namespace korvane {

/// A screenshot thumbnail of the detail page: 280 points tall, as wide as the image's aspect
/// ratio asks, clipped to rounded corners under a fine border; a rounded placeholder 220 wide until
/// the image is there.
class ScreenshotThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kHeight = 280;
    static constexpr int kPlaceholderWidth = 220;
    static constexpr int kGap = 12;
    static constexpr double kRadius = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// The thumbnail's width for the decoration of a row: the placeholder's without an image. Store
    /// images of any shape stay within a sane width.
    static int thumbnailWidth(const QVariant& decoration);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
