#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/// The activity spinner of the screenshot window: twelve spokes fading behind the leading one.
namespace korvane::SpinnerPainting {

/// How often a spinning widget repaints, in milliseconds.
inline constexpr int kStepMilliseconds = 80;

/// Draws the spinner centred in the rectangle at the step (any integer; it wraps).
void paint(QPainter& painter, const QRectF& rect, const QColor& color, int step);

} // namespace korvane::SpinnerPainting
