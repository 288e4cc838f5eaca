#pragma once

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

/// Draws a symbol of the icon table into the rectangle in one colour, as text-like symbols are drawn
/// (stars, arrows, marks). The inner mark of a filled symbol (a tick, an arrow, a "!") is drawn in black
/// or white, whichever stands out more from that colour, and never thinner than reads at its size. The
/// pictures are cached, so a list can draw many of them on every paint. A name the table does not know
/// draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
           Weight weight = Weight::regular);

} // namespace korvane::Symbols
