#pragma once

#include "components/Symbols.h"

#include <QColor>
#include <QPixmap>
#include <QString>

namespace korvane {

/// The icon table's symbol drawn in one colour, for badges and empty states whose symbols take a tint;
/// the inner mark of a filled symbol (a tick, an arrow, a "!") reads on its fill, as `Symbols::paint` draws it.
QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio,
                     Symbols::Weight weight = Symbols::Weight::regular);

} // namespace korvane
