#pragma once

#include "components/Symbols.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace korvane {

/// The icon table's symbol drawn in one colour, for badges and empty states whose symbols take a tint;
/// the inner mark of a filled symbol (a tick, an arrow, a "!") reads on its fill, as `Symbols::paint` draws it.
QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio,
                     Symbols::Weight weight = Symbols::Weight::regular);

/// The same as an icon for a button, drawn anew at every size and device pixel ratio it is shown at:
/// a picture made once would be scaled, blurred or blocky, wherever the button shows it at another size.
QIcon tintedSymbolIcon(const QString& symbolName, const QColor& colour);

} // namespace korvane
