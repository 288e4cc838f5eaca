#pragma once

#include <QIcon>
#include <QString>
#include <QStringView>

namespace korvane {

/// A named symbol as the desktop's icon theme draws it, with a text glyph for a theme that lacks it.
struct ThemeSymbol
{
    QIcon icon;
    QString glyph;

    /// The symbol for a symbol name of the views ("cart.fill", "hourglass", …); an unknown name has neither.
    static ThemeSymbol named(QStringView symbolName);

    /// The icon drawn in one colour at the size, or the glyph when the theme has no icon.
    QPixmap tinted(const QColor& colour, int size, qreal devicePixelRatio) const;
};

} // namespace korvane
