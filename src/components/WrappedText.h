#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace korvane {

/// A text wrapped at word boundaries to a width and cut to at most `maxLines` lines (0: no limit);
/// when cut, its last line ends in "…". Line feeds in the text start new lines. Item delegates paint
/// it; labels show `shownText()`.
class WrappedText
{
public:
    WrappedText(const QString& text, const QFont& font, double width, int maxLines = 0);

    const QStringList& lines() const { return m_lines; }

    /// The shown lines joined by line feeds.
    QString shownText() const { return m_lines.join(u'\n'); }

    bool isTruncated() const { return m_truncated; }

    /// The height of the shown lines, rounded up to whole pixels.
    int height() const;

    /// Draws the lines in `color` with the first line's top at `topLeft`.
    void paint(QPainter& painter, QPointF topLeft, const QColor& color) const;

private:
    QFont m_font;
    double m_width;
    QStringList m_lines;
    bool m_truncated = false;
};

} // namespace korvane
