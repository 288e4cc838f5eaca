#include "components/WrappedText.h"

#include "app/ShownText.h"
#include "components/ItemPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korvane {

namespace {

QString withoutTrailingBreaks(QString line)
{
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator)) {
        line.chop(1);
    }
    return line;
}

// A cut line gives up the mark that ends its sentence or clause (and any dots of its own), so that
// the ellipsis stands alone rather than after a full stop.
QString withoutClosingMark(QString line)
{
    static const QString marks = QStringLiteral(".,;:\u2026");
    while (!line.isEmpty() && (marks.contains(line.back()) || line.back().isSpace())) {
        line.chop(1);
    }
    return line;
}

} // namespace

WrappedText::WrappedText(const QString& text, const QFont& font, double width, int maxLines)
    : m_font(font)
    , m_width(std::max(width, 1.0))
{
    QString shown = ShownText::cleaned(text);
    // A line draws at most this many characters (none is narrower than half a point), so a text cut to
    // fewer lines is laid out only as far as it shows, however long it is.
    const qsizetype mostShown = maxLines > 0 ? (maxLines + 1) * (static_cast<qsizetype>(m_width) * 2 + 2) : -1;
    bool cut = false;
    if (mostShown >= 0 && shown.size() > mostShown) {
        ItemPainting::DrawnStart start = ItemPainting::drawnStart(shown, mostShown);
        shown = std::move(start.text);
        cut = start.cut;
    }
    QString laidOut = shown;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_width);
        spans.emplace_back(line.textStart(), line.textLength());
        if (maxLines > 0 && static_cast<int>(spans.size()) > maxLines) {
            break;
        }
    }
    layout.endLayout();
    m_truncated = cut || (maxLines > 0 && static_cast<int>(spans.size()) > maxLines);
    if (maxLines > 0 && static_cast<int>(spans.size()) > maxLines) {
        spans.resize(static_cast<std::size_t>(maxLines));
    }
    for (const auto& [start, length] : spans) {
        m_lines << withoutTrailingBreaks(shown.mid(start, length));
    }
    if (m_truncated && !m_lines.isEmpty()) {
        // The last kept line ends in "…", giving up its own last letters when there is no room.
        m_lines.back() =
            QFontMetricsF(font).elidedText(withoutClosingMark(m_lines.back()) + QChar(0x2026), Qt::ElideRight, m_width);
    }
}

int WrappedText::height() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(m_font).lineSpacing() * m_lines.size()));
}

void WrappedText::paint(QPainter& painter, QPointF topLeft, const QColor& color) const
{
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    double top = topLeft.y();
    for (const QString& line : m_lines) {
        painter.drawText(QPointF(topLeft.x(), top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace korvane
