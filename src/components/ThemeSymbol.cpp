/*
 * Turns a symbol name into a picture in one colour. A fixed table links each name to an icon name
 * of the desktop's theme and to a text glyph; the lookup returns both, and the drawing takes the
 * glyph only when the icon is null.
 */
#include "components/ThemeSymbol.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace korvane {

namespace {

using namespace Qt::StringLiterals;

struct SymbolRow
{
    QStringView name;
    QStringView themeName;
    QStringView glyph;
};

constexpr std::array kSymbols = {
    SymbolRow{u"checkmark.circle.fill", u"emblem-ok-symbolic", u"✓"},
    SymbolRow{u"lock.open.fill", u"changes-allow-symbolic", u"✓"},
    SymbolRow{u"lock.open", u"changes-allow-symbolic", u"✓"},
    SymbolRow{u"cart", u"emblem-shopping-symbolic", u"¤"},
    SymbolRow{u"cart.fill", u"emblem-shopping-symbolic", u"¤"},
    SymbolRow{u"arrow.triangle.2.circlepath", u"view-refresh-symbolic", u"↻"},
    SymbolRow{u"rosette", u"starred-symbolic", u"★"},
    SymbolRow{u"laurel.leading", u"", u"❧"},
    SymbolRow{u"laurel.trailing", u"", u"☙"},
    SymbolRow{u"macbook", u"computer-symbolic", u"▭"},
    SymbolRow{u"iphone", u"phone-symbolic", u"▯"},
    SymbolRow{u"ipad", u"tablet-symbolic", u"▭"},
    SymbolRow{u"hourglass", u"content-loading-symbolic", u"⌛"},
    SymbolRow{u"line.3.horizontal.decrease.circle", u"view-filter-symbolic", u"⊜"},
};

} // namespace

ThemeSymbol ThemeSymbol::named(QStringView symbolName)
{
    for (const SymbolRow& row : kSymbols) {
        if (row.name == symbolName) {
            // An empty theme name, as the laurels have, gives a null icon, so their glyph is
            // drawn.
            const QString themeName = row.themeName.toString();
            return {themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName), row.glyph.toString()};
        }
    }
    return {};
}

QPixmap ThemeSymbol::tinted(const QColor& colour, int size, qreal devicePixelRatio) const
{
    // The pixmap is measured in device pixels, the painting in logical ones: size 16 at ratio 2
    // makes 32 by 32 pixels, still painted as 0 to 16.
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(0, 0, size, size));
        // SourceIn keeps the alpha already painted and replaces the colour, so the fill takes the
        // icon's shape. On a canvas not cleared to transparent it would colour the whole square.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(0, 0, size, size), colour);
    } else if (!glyph.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    }
    return canvas;
}

} // namespace korvane
