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
/// (stars, arrows, marks); its cut-outs stay clear. The pictures are cached, so a list can draw many of
/// them on every paint. A name the table does not know draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
           Weight weight = Weight::regular);

} // namespace korvane::Symbols
