#pragma once

#include <QByteArray>
#include <QIconEngine>

namespace korvane {

/// Paints a monochrome SVG in the colours of the palette at paint time, so that an icon follows
/// light and dark palettes and the selection: "currentColor" becomes the text colour and white
/// cut-outs the background's.
class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(QByteArray svg);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QByteArray m_svg;
};

} // namespace korvane
