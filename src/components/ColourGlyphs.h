#pragma once

#include <QPoint>

class QPainter;
class QWidget;

namespace korvane {

/// Draws the colour glyphs of a label, such as an emoji in an app's name, over the label as `widget`
/// was just drawn at `offset`: the PDF writer embeds a colour font as outlines it does not have, so
/// those glyphs would be left blank on the page. They are drawn as a picture, as the window draws
/// them; the text around them stays text. Any other widget is left as it is.
void drawColourGlyphsOver(QWidget& widget, QPainter& painter, QPoint offset);

} // namespace korvane
