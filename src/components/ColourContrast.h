#pragma once

#include <QColor>

namespace korvane {

/// `top` painted over the opaque `ground`: the colour the eye sees.
QColor composited(const QColor& top, const QColor& ground);

/// The contrast ratio of two opaque colours as the web accessibility guidelines define it: 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

} // namespace korvane
