#include "components/ColourGlyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <limits>

namespace korvane {

namespace {

/// Pixels of the picture per point of the page: sharp on paper without a large file.
constexpr double kColourGlyphScale = 4;

/// A colour font keeps its glyphs as bitmaps (indexed by CBLC, or in sbix) or as coloured layers (COLR).
bool isColourFont(const QRawFont& font)
{
    for (const char* table : {"CBLC", "COLR", "sbix"}) {
        if (!font.fontTable(table).isEmpty()) {
            return true;
        }
    }
    return false;
}

/// Draws what `draw` inks of `area` as one picture over the same place.
void drawAsPicture(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw)
{
    QImage picture((area.size() * kColourGlyphScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        return;
    }
    picture.setDevicePixelRatio(kColourGlyphScale);
    picture.fill(Qt::transparent);
    QPainter canvas(&picture);
    canvas.translate(-area.topLeft());
    draw(canvas);
    canvas.end();
    painter.drawImage(area, picture);
}

/// The label drawn in a clear ink: only the glyphs that keep their own colours show.
void drawInClearInk(QLabel& label, QPainter& painter)
{
    const QPalette kept = label.palette();
    QPalette clear = kept;
    for (const auto role : {QPalette::WindowText, QPalette::Text, label.foregroundRole()}) {
        clear.setColor(role, Qt::transparent);
    }
    label.setPalette(clear);
    label.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    label.setPalette(kept);
}

/// Whether some of the text, set in the font, is drawn from a colour font.
bool drawsColourGlyphs(const QString& text, const QFont& font)
{
    if (text.isEmpty()) {
        return false;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    while (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        line = layout.createLine();
    }
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    return std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) { return isColourFont(run.rawFont()); });
}

/// The colour glyphs of the line, whose layout starts at `origin`.
void drawColourGlyphsOfLine(const QTextLine& line, QPainter& painter, QPointF origin)
{
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (isColourFont(run.rawFont())) {
            drawAsPicture(painter, run.boundingRect().translated(origin),
                          [&run, origin](QPainter& canvas) { canvas.drawGlyphRun(origin, run); });
        }
    }
}

} // namespace

void drawColourGlyphsOver(QWidget& widget, QPainter& painter, QPoint offset)
{
    auto* label = qobject_cast<QLabel*>(&widget);
    if (label == nullptr || label->size().isEmpty() || !drawsColourGlyphs(label->text(), label->font())) {
        return;
    }
    drawAsPicture(painter, QRectF(QPointF(offset), QSizeF(label->size())), [label, offset](QPainter& canvas) {
        canvas.translate(offset);
        drawInClearInk(*label, canvas);
    });
}

void drawColourGlyphsOfLabelsOver(QWidget& view, QPainter& painter, QPoint offset)
{
    drawColourGlyphsOver(view, painter, offset);
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->isWindow() && label->isVisibleTo(&view)) {
            drawColourGlyphsOver(*label, painter, offset + label->mapTo(&view, QPoint(0, 0)));
        }
    }
}

void drawColourGlyphsOver(const QTextDocument& document, QPainter& painter, const QRectF& area)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        // The box has the size of the paragraph's lines and starts where they are placed from.
        const QRectF box = layout->blockBoundingRect(block);
        const QPointF origin = box.topLeft();
        if (lines == nullptr || !box.translated(lines->boundingRect().topLeft()).intersects(area)) {
            continue;
        }
        for (int index = 0; index < lines->lineCount(); ++index) {
            const QTextLine line = lines->lineAt(index);
            if (line.rect().translated(origin).intersects(area)) {
                drawColourGlyphsOfLine(line, painter, origin);
            }
        }
    }
}

} // namespace korvane
