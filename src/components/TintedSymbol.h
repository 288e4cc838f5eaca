#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace korvane {

/// The icon table's symbol drawn in one colour, for badges and empty states whose symbols take a tint.
QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio);

/// A filled circle in `circle` with the symbol drawn on it in `glyph`, for the ".circle.fill" symbols
/// whose inner mark a single tint would fill over.
QPixmap circledSymbol(const QString& glyphName, const QColor& circle, const QColor& glyph, int size,
                      qreal devicePixelRatio);

} // namespace korvane
