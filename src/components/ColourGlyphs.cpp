#include "components/ColourGlyphs.h"

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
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

/// The label drawn in a clear ink: only the glyphs that keep their own colours show.
QImage colourGlyphsOf(QLabel& label)
{
    const QPalette kept = label.palette();
    QPalette clear = kept;
    for (const auto role : {QPalette::WindowText, QPalette::Text, label.foregroundRole()}) {
        clear.setColor(role, Qt::transparent);
    }
    label.setPalette(clear);
    QImage picture((QSizeF(label.size()) * kColourGlyphScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(kColourGlyphScale);
    picture.fill(Qt::transparent);
    label.render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    label.setPalette(kept);
    return picture;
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

} // namespace

void drawColourGlyphsOver(QWidget& widget, QPainter& painter, QPoint offset)
{
    auto* label = qobject_cast<QLabel*>(&widget);
    if (label == nullptr || label->size().isEmpty() || !drawsColourGlyphs(label->text(), label->font())) {
        return;
    }
    painter.drawImage(QRectF(QPointF(offset), QSizeF(label->size())), colourGlyphsOf(*label));
}

} // namespace korvane
