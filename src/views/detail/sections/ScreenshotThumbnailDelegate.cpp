/*
 * Measures and paints one thumbnail of the strip. Both sizeHint() and paint() take the width from
 * thumbnailWidth(), so the picture fills its item up to the gap at its right. The width hangs on
 * the loaded image, so the view has to lay out again when a decoration arrives.
 */
#include "views/detail/sections/ScreenshotThumbnailDelegate.h"

#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// From a tall phone screenshot to a wide panorama.
constexpr double kNarrowestAspect = 0.1;
constexpr double kWidestAspect = 4;

} // namespace

int ScreenshotThumbnailDelegate::thumbnailWidth(const QVariant& decoration)
{
    const QImage image = decoration.value<QImage>();
    if (image.isNull() || image.height() <= 0) {
        return kPlaceholderWidth;
    }
    // The limits keep the width between 28 and 1120. An image of 1600 by 1000 has an aspect of 1.6
    // and becomes 448 wide.
    const double aspect =
        std::clamp(static_cast<double>(image.width()) / image.height(), kNarrowestAspect, kWidestAspect);
    return static_cast<int>(std::lround(kHeight * aspect));
}

QSize ScreenshotThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return {thumbnailWidth(index.data(Qt::DecorationRole)) + kGap, kHeight};
}

void ScreenshotThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QRectF frame(option.rect.topLeft(), QSizeF(thumbnailWidth(decoration), kHeight));
    QPainterPath shape;
    // The inset is half the border's width, so the stroke stays inside the frame.
    shape.addRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), kRadius, kRadius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = decoration.value<QImage>();
    if (image.isNull()) {
        painter->fillPath(shape, Theme::quaternary(option.palette));
    } else {
        painter->setClipPath(shape);
        painter->drawImage(frame, image);
        // The clip ends before the border is drawn, or it would cut off the outer half of the
        // stroke.
        painter->setClipping(false);
        painter->setPen(QPen(Theme::withOpacity(Theme::separator(option.palette), 0.5), 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shape);
    }
    if (KeyboardFocusMark::isShownOn(option)) {
        paintKeyboardRingOverPicture(*painter, frame, kRadius, option.palette);
    }
    painter->restore();
}

} // namespace korvane
