#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace korvane {

/// The keyboard's place on a card, a showcase row or a control: a ring in the selection colour over
/// the frame's edge, inside it, which is all that is repainted when the focus moves on.
void paintFocusRing(QPainter& painter, const QRectF& frame, double radius, const QPalette& palette);

/// The same ring in `colour`, for a frame filled with the selection colour, where the ring takes a
/// colour that reads on it.
void paintFocusRing(QPainter& painter, const QRectF& frame, double radius, const QColor& colour);

/// Where the keyboard is, on any control: a ring inside `frame` in the selection colour, moved if need
/// be until it stands 3:1 from the `ground` it is drawn over.
void paintKeyboardRing(QPainter& painter, const QRectF& frame, const QPalette& palette, const QColor& ground);

/// Where the keyboard is, over a picture of any colours: a ring in a deep shade of the selection
/// colour with a white one inside it, one of which stands 3:1 from whatever lies beneath.
void paintKeyboardRingOverPicture(QPainter& painter, const QRectF& frame, double radius, const QPalette& palette);

} // namespace korvane
