#pragma once

#include <QPoint>

class QPainter;
class QRectF;
class QTextDocument;
class QWidget;

namespace korvane {

// The PDF writer embeds a colour font (an emoji's) as outlines it does not have, so its glyphs would be
// left blank on the page, though the text stays searchable. These draw those glyphs again over the text
// as it was just drawn, as pictures in their own colours as the window shows them; the text around
// them stays text.

/// The colour glyphs of a label, such as an emoji in an app's name, over the label as `widget` was just
/// drawn at `offset`. Any other widget is left as it is.
void drawColourGlyphsOver(QWidget& widget, QPainter& painter, QPoint offset);

/// The colour glyphs of every label in `view`, itself included, over the view as it was just drawn with
/// its children at `offset`.
void drawColourGlyphsOfLabelsOver(QWidget& view, QPainter& painter, QPoint offset);

/// The colour glyphs of the document's lines that reach into `area` (in the document's coordinates) over
/// the document as it was just drawn with that clip.
void drawColourGlyphsOver(const QTextDocument& document, QPainter& painter, const QRectF& area);

} // namespace korvane
