/*
 * Draws symbols of the icon table in one colour through Symbols::paint, either at once into a
 * pixmap or through an icon engine that paints whenever the icon is shown. Both ways first swap an
 * unknown name for the placeholder, for which Symbols::paint would otherwise draw nothing.
 */
#include "components/TintedSymbol.h"

#include "components/IconTable.h"

#include <QIconEngine>
#include <QPainter>

namespace korvane {

namespace {

// A name the table does not know shows the placeholder, as the icon table's icons do.
QString knownSymbol(const QString& symbolName)
{
    return IconTable::contains(symbolName.toStdString()) ? symbolName : QStringLiteral("app.dashed");
}

// Draws the symbol into whatever rectangle the icon is painted in.
class TintedSymbolEngine : public QIconEngine
{
public:
    TintedSymbolEngine(QString symbolName, QColor colour)
        : m_symbolName(std::move(symbolName))
        , m_colour(std::move(colour))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // Mode and state are ignored, so a disabled or checked button shows the symbol in the same
        // colour.
        Symbols::paint(*painter, m_symbolName, QRectF(rect), m_colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap canvas(size);
        // A new pixmap's content is undefined until it is filled.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return canvas;
    }

    // QIcon asks for a clone when a shared icon detaches; each copy then owns its engine.
    QIconEngine* clone() const override { return new TintedSymbolEngine(m_symbolName, m_colour); }

    QString key() const override { return QStringLiteral("korvane-tinted-symbol"); }

private:
    QString m_symbolName;
    QColor m_colour;
};

} // namespace

QPixmap tintedSymbol(const QString& symbolName, const QColor& colour, int size, qreal devicePixelRatio,
                     Symbols::Weight weight)
{
    // Device pixels: size 20 at ratio 1.5 makes 30 by 30, painted in logical coordinates.
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, knownSymbol(symbolName), QRectF(0, 0, size, size), colour, weight);
    return canvas;
}

QIcon tintedSymbolIcon(const QString& symbolName, const QColor& colour)
{
    // The icon takes ownership of the engine.
    return QIcon(new TintedSymbolEngine(knownSymbol(symbolName), colour));
}

} // namespace korvane
