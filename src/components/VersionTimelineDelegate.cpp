/*
 * Measures and paints one row of a release list. The row height and the painting rest on the same
 * fonts, gaps and header height, and wrap the notes with the same width and line limit, so that
 * the painted row fits the room reserved for it. A size changed on one side has to change on the
 * other. The expanded flag only sets the line limit here; rows have to be measured again after it
 * changes.
 */
#include "components/VersionTimelineDelegate.h"

#include "app/ShownText.h"
#include "components/Contrast.h"
#include "components/Formatters.h"
#include "components/Theme.h"
#include "components/VersionTimelineModel.h"
#include "components/WrappedText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr double kRailWidth = 7;
constexpr double kDotTop = 5;
constexpr double kRailGap = 10;
constexpr double kTimelineHeaderGap = 8;
constexpr double kNotesGap = 3;
constexpr double kRowBottom = 14;
constexpr int kCollapsedNoteLines = 3;

QFont versionFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::Medium);
}

QFont dateFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QFont timelineTagFont()
{
    return Theme::font(Theme::TextStyle::caption2, QFont::DemiBold);
}

// Five pixels of padding on either side of the word and one above and below. The text measured
// here has to stay the one that the painting draws, in the same translation.
QSizeF tagSize()
{
    const QFontMetricsF metrics(timelineTagFont());
    return {metrics.horizontalAdvance(QApplication::translate("VersionTimelineView", "Latest")) + 10,
            metrics.height() + 2};
}

// The tag counts on every row, also where none is drawn, so that all headers are equally high and
// the notes start at the same offset.
double headerHeight()
{
    return std::max({QFontMetricsF(versionFont()).height(), QFontMetricsF(dateFont()).height(), tagSize().height()});
}

// A row 300 wide leaves 300 - 7 - 10 = 283 for the text.
double textWidth(int width)
{
    return width - kRailWidth - kRailGap;
}

bool hasNotes(const VersionEntry& entry)
{
    return entry.releaseNotes && !entry.releaseNotes->empty();
}

} // namespace

// Null for an invalid index and for one from another kind of model, a proxy included, since the
// cast looks at the index's own model. Callers have to check before use.
const VersionEntry* VersionTimelineDelegate::entry(const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const VersionTimelineModel*>(index.model());
    return model && index.isValid() ? &model->record(index.row()) : nullptr;
}

int VersionTimelineDelegate::rowHeight(const QModelIndex& index, int width) const
{
    const VersionEntry* release = entry(index);
    if (!release) {
        return 0;
    }
    double height = headerHeight() + kRowBottom;
    if (hasNotes(*release)) {
        // A line limit of 0 leaves the notes uncut.
        const WrappedText notes(QString::fromStdString(*release->releaseNotes), dateFont(), textWidth(width),
                                m_expanded ? 0 : kCollapsedNoteLines);
        height += kNotesGap + notes.height();
    }
    // Rounded up so that a fraction of a pixel is not cut off: a header of 18.4 and notes of 45
    // give 18.4 + 14 + 3 + 45 = 80.4, hence 81.
    return static_cast<int>(std::ceil(height));
}

void VersionTimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const VersionEntry* release = entry(index);
    if (!release) {
        return;
    }
    const QPalette& palette = option.palette;
    const QRectF row = option.rect;
    const bool first = index.row() == 0;
    const bool last = index.row() == index.model()->rowCount() - 1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Filled before anything else so that it lies beneath the rail and the text, which keep their
    // usual colours when selected.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(row, Theme::withOpacity(palette.color(QPalette::Highlight), 0.15));
    }

    // The rail: a dot, joined by a line to the next release's dot.
    const QRectF dot(row.left(), row.top() + kDotTop, kRailWidth, kRailWidth);
    painter->setPen(Qt::NoPen);
    // An older release's dot stands out of the window as a control's edge does; the rail stays faint.
    painter->setBrush(first ? Theme::blue(palette) : Theme::controlEdge(palette));
    painter->drawEllipse(dot);
    if (!last) {
        // The dot's centre is 3.5 from the row's left edge, so a line one wide starts at 3 and
        // fills a whole pixel column instead of being blurred over two.
        painter->fillRect(QRectF(dot.center().x() - 0.5, dot.bottom(), 1, row.bottom() - dot.bottom() + 1),
                          Theme::quaternary(palette));
    }

    // The header: version, date and the tag of the newest release, centred on one line.
    const double left = row.left() + kRailWidth + kRailGap;
    const double header = headerHeight();
    const double centre = row.top() + header / 2;
    double x = left;
    // Draws at x and moves x past the text and a gap, so the order of the calls is the order on
    // the line. The point given to the painter is the baseline: with the centre at 10, a height of
    // 16 and an ascent of 12, it lies at 10 - 8 + 12 = 14.
    const auto drawText = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF metrics(font);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QPointF(x, centre - metrics.height() / 2 + metrics.ascent()), text);
        x += metrics.horizontalAdvance(text) + kTimelineHeaderGap;
    };
    drawText(ShownText::from(release->version), versionFont(), Theme::primary(palette));
    drawText(Formatters::mediumDate(release->releaseDate), dateFont(), Theme::secondary(palette));
    if (first) {
        const QSizeF size = tagSize();
        const QRectF tag(x, centre - size.height() / 2, size.width(), size.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withOpacity(Theme::blue(palette), 0.15));
        painter->drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
        painter->setFont(timelineTagFont());
        painter->setPen(Theme::blue(palette));
        painter->drawText(tag, Qt::AlignCenter, QApplication::translate("VersionTimelineView", "Latest"));
    }

    if (hasNotes(*release)) {
        // Wrapped with the same font, limit and width rule as in rowHeight; any difference would
        // make the notes overrun the row or leave a gap.
        const WrappedText notes(QString::fromStdString(*release->releaseNotes), dateFont(),
                                textWidth(option.rect.width()), m_expanded ? 0 : kCollapsedNoteLines);
        notes.paint(*painter, QPointF(left, row.top() + header + kNotesGap), Theme::secondary(palette));
    }
    painter->restore();
}

} // namespace korvane
