#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace korvane {

/// The icon table's symbol drawn in one colour, for badges and empty states whose symbols take a tint.
QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio);

} // namespace korvane
