#include "components/SymbolIconEngine.h"

#include "components/Symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace korvane {

namespace {

// Six hex digits: the SVG renderer reads eight as red, green, blue and alpha, so a leading alpha of
// ff would read as a transparent colour.
QByteArray colourName(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toLatin1();
}

} // namespace

SymbolIconEngine::SymbolIconEngine(QString symbolName)
    : m_symbolName(std::move(symbolName))
{}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(state)
    const QPalette palette = QApplication::palette();
    const auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    const bool selected = mode == QIcon::Selected;
    const QColor ink = palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor paper = palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QByteArray svg = Symbols::drawing(m_symbolName, qRound(rect.width() * scale));
    // The cut-outs first: the ink may itself be white.
    svg.replace(QByteArrayLiteral("\"#fff\""), QByteArray('"' + colourName(paper) + '"'));
    svg.replace("currentColor", colourName(ink));
    QSvgRenderer renderer(svg);
    renderer.render(painter, QRectF(rect));
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // A control squeezed before its layout runs (a tool button less tall than its padding) asks for
    // its icon at no size: there is nothing to draw, nor a pixmap to draw on.
    if (size.isEmpty()) {
        return {};
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_symbolName);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("korvane-symbol");
}

} // namespace korvane
