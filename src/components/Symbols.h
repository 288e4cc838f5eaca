#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace korvane::Symbols {

/// How heavy a symbol's lines are drawn: light for a large symbol that stands for a page's emptiness,
/// bold for a small mark whose lines would otherwise cover too little of each pixel to keep their colour.
enum class Weight
{
    regular,
    light,
    bold,
};

/// The SVG document of a symbol of the icon table as it is drawn `pixels` device pixels wide: its small
/// drawing at badge and chip sizes where it has one, and no line thinner than reads at that size. Empty
/// for a name the table does not know.
QByteArray drawing(const QString& name, int pixels, Weight weight = Weight::regular);

/// Draws a symbol of the icon table into the rectangle in one colour, as text-like symbols are drawn
/// (stars, arrows, marks), from its document for the device pixels it covers (`drawing`). The inner mark
/// of a filled symbol (a tick, an arrow, a "!") is drawn in black or white, whichever stands out more
/// from that colour. The pictures are cached, so a list can draw many of them on every paint. A name the
/// table does not know draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
           Weight weight = Weight::regular);

} // namespace korvane::Symbols
