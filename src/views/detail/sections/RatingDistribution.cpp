/*
 * Turns a five-entry histogram into star rows and paints them as horizontal bars. setHistogram()
 * has rows() work out each row's fill and count text once, stores the result, describes it for
 * accessibility and asks for a repaint. paintEvent() then works from the stored rows, while the
 * size hints and the painting share rowHeight() and the gap constants, so the height asked for
 * fits what is drawn.
 */
#include "views/detail/sections/RatingDistribution.h"

#include "components/Formatters.h"
#include "components/Symbols.h"
#include "components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr int kMaxWidth = 260;
constexpr double kRowGap = 3;
constexpr double kDistributionGap = 6;
constexpr double kLevelWidth = 8;
constexpr double kCountWidth = 38;
constexpr double kBarHeight = 6;

QFont rowFont()
{
    return Theme::font(Theme::TextStyle::caption2);
}

double rowHeight()
{
    // A row is never lower than its bar, even with a very small font.
    return std::max(QFontMetricsF(rowFont()).height(), kBarHeight);
}

double distributionStarSide()
{
    // The symbol at 7 points.
    return QFontMetricsF(Theme::fixedFont(7)).height() * 0.8;
}

} // namespace

bool RatingDistribution::hasDistribution(const std::vector<int>& histogram)
{
    return histogram.size() == 5;
}

std::array<RatingDistribution::Row, 5> RatingDistribution::rows(const std::vector<int>& histogram)
{
    std::array<Row, 5> made;
    // Any other length gives five default rows with 0 stars, no fill and an empty text. The check
    // also guards the indexing below, which reads entries 0 to 4.
    if (!hasDistribution(histogram)) {
        return made;
    }
    const int largest = *std::max_element(histogram.begin(), histogram.end());
    // Bars are measured against the largest level, not the total. For {10, 0, 20, 40, 80} the
    // fills from five stars down are 1, 0.5, 0.25, 0 and 0.125. When all counts are 0 the divisor
    // is 1, which avoids dividing by zero.
    const double denominator = largest > 0 ? largest : 1;
    for (int i = 0; i < 5; ++i) {
        const int stars = 5 - i;
        const int count = histogram[static_cast<std::size_t>(stars - 1)];
        made[static_cast<std::size_t>(i)] = {stars, std::clamp(count / denominator, 0.0, 1.0),
                                             Formatters::compactCount(count)};
    }
    return made;
}

RatingDistribution::RatingDistribution(QWidget* parent)
    : QWidget(parent)
{
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Rating distribution"));
}

void RatingDistribution::setHistogram(std::vector<int> histogram)
{
    m_rows = rows(histogram);
    QStringList description;
    for (const Row& row : m_rows) {
        description << (row.stars == 1 ? tr("1 star: %1").arg(row.countText)
                                       : tr("%1 stars: %2").arg(row.stars).arg(row.countText));
    }
    setAccessibleDescription(description.join(QStringLiteral(", ")));
    update();
}

QSize RatingDistribution::sizeHint() const
{
    // Five rows have four gaps between them: a row height of 14 gives 5 * 14 + 4 * 3 = 82.
    // Rounding up keeps the last row from being cut off.
    return {kMaxWidth, static_cast<int>(std::ceil(5 * rowHeight() + 4 * kRowGap))};
}

QSize RatingDistribution::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void RatingDistribution::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QFont font = rowFont();
    painter.setFont(font);
    const double height = rowHeight();
    const double side = distributionStarSide();
    const double barLeft = kLevelWidth + kDistributionGap + side + kDistributionGap;
    // The bar gets what the fixed columns leave over. With a star side of 7 it starts at 8 + 6 + 7
    // + 6 = 27, so a width of 260 leaves 260 - 27 - 6 - 38 = 189. The lower bound of 0 keeps a
    // very narrow widget from getting a negative width.
    const double barWidth = std::max(0.0, width() - barLeft - kDistributionGap - kCountWidth);
    double top = 0;
    for (const Row& row : m_rows) {
        const double centre = top + height / 2;
        painter.setPen(Theme::secondary(colours));
        painter.drawText(QRectF(0, top, kLevelWidth, height), Qt::AlignCenter, QString::number(row.stars));
        Symbols::paint(painter, QStringLiteral("star.fill"),
                       QRectF(kLevelWidth + kDistributionGap, centre - side / 2, side, side), Theme::tertiary(colours));
        const QRectF track(barLeft, centre - kBarHeight / 2, barWidth, kBarHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::quaternary(colours));
        painter.drawRoundedRect(track, kBarHeight / 2, kBarHeight / 2);
        // The coloured part is drawn over the full track, and a level without ratings shows the
        // bare track.
        if (row.fill > 0) {
            painter.setBrush(Theme::starOrange(colours));
            painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * row.fill, kBarHeight),
                                    kBarHeight / 2, kBarHeight / 2);
        }
        painter.setPen(Theme::secondary(colours));
        painter.drawText(QRectF(width() - kCountWidth, top, kCountWidth, height), Qt::AlignRight | Qt::AlignVCenter,
                         row.countText);
        top += height + kRowGap;
    }
}

} // namespace korvane
