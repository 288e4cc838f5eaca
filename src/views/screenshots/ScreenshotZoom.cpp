/*
 * Works out the next zoom state from the current one and returns it as a new value. Commands and
 * pinches limit the scale first, because the pan limit in clampOffset() depends on it. Pinches and
 * drags measure from the state committed at their start, so repeated updates do not compound.
 */
#include "views/screenshots/ScreenshotZoom.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

double limitedScale(double scale)
{
    return std::clamp(scale, 1.0, ScreenshotZoom::kMaxScale);
}

} // namespace

QPointF ScreenshotZoom::clampOffset(QPointF offset, double scale, QSizeF viewSize)
{
    if (scale <= kZoomedAbove) {
        return {};
    }
    // The image overhangs each side by half its extra size: at scale 2.5 in a view 1100 wide, 1.5
    // × 1100 / 2 = 825. The floor of 0 keeps the clamp's bounds in order for a negative size.
    const double mx = std::max(0.0, (scale - 1) * viewSize.width() / 2);
    const double my = std::max(0.0, (scale - 1) * viewSize.height() / 2);
    return {std::clamp(offset.x(), -mx, mx), std::clamp(offset.y(), -my, my)};
}

ScreenshotZoom ScreenshotZoom::zoomedBy(double factor) const
{
    ScreenshotZoom next{limitedScale(scale * factor), offset};
    if (!next.isZoomed()) {
        return {};
    }
    next.offset = clampOffset(next.offset, next.scale, kCommandViewSize);
    return next;
}

ScreenshotZoom ScreenshotZoom::pinched(const ScreenshotZoom& committed, double magnification, QSizeF viewSize) const
{
    // A NaN would pass through the clamp and stay in the scale.
    if (!std::isfinite(magnification) || magnification <= 0) {
        return *this;
    }
    const double next = limitedScale(committed.scale * magnification);
    return {next, clampOffset(offset, next, viewSize)};
}

ScreenshotZoom ScreenshotZoom::pinchEnded() const
{
    return isZoomed() ? *this : ScreenshotZoom{};
}

ScreenshotZoom ScreenshotZoom::dragged(const ScreenshotZoom& committed, QPointF translation, QSizeF viewSize) const
{
    if (!isZoomed()) {
        return *this;
    }
    return {scale, clampOffset(committed.offset + translation, scale, viewSize)};
}

ScreenshotZoom ScreenshotZoom::doubleClicked() const
{
    if (isZoomed()) {
        return {};
    }
    return {kDoubleClickScale, offset};
}

QString ScreenshotZoom::percentText() const
{
    return QString::number(static_cast<long long>(scale * 100)) + u'%';
}

} // namespace korvane
