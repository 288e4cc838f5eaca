#pragma once

#include "components/Symbols.h"

#include <QColor>
#include <QPixmap>
#include <QString>

namespace korvane {

/// The icon table's symbol drawn in one colour, for badges and empty states whose symbols take a tint;
/// the cut-outs of a filled symbol (a tick, an arrow, a "!") stay clear, as `Symbols::paint` draws them.
QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio,
                     Symbols::Weight weight = Symbols::Weight::regular);

/// A filled circle in `circle` with the symbol drawn on it in `glyph`, for the ".circle.fill" symbols
/// whose inner mark a single tint would fill over.
QPixmap circledSymbol(const QString& glyphName, const QColor& circle, const QColor& glyph, int size,
                      qreal devicePixelRatio);

} // namespace korvane
