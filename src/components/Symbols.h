#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvane::Symbols {

/// The bundled icon of a symbol name ("star.fill"); a null icon for a name without one.
QIcon icon(const QString& name);

/// The symbol drawn in one colour, as a button's icon: pass the button's text colour so that it
/// reads on light and dark palettes alike.
QIcon icon(const QString& name, const QColor& color);

/// Draws the symbol into the rectangle in one colour, as text-like symbols are drawn. The tinted
/// pictures are cached, so a list can draw many of them on every paint.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

} // namespace korvane::Symbols
