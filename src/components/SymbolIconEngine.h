#pragma once

#include <QIconEngine>
#include <QString>

namespace korvane {

/// Paints a monochrome SVG in the colours of the palette at paint time, so that an icon follows
/// light and dark palettes and the selection: "currentColor" becomes the text colour and white
/// cut-outs the background's. It draws the symbol's document for the device pixels it is given
/// (`Symbols::drawing`), so that a small icon keeps its lines and marks.
class SymbolIconEngine : public QIconEngine
{
public:
    /// `symbolName` is a symbol of the icon table.
    explicit SymbolIconEngine(QString symbolName);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString m_symbolName;
};

} // namespace korvane
