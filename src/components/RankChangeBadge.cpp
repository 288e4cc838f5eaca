/*
 * Measures and paints the badge for a rank change, either as a widget or straight onto another
 * item's painter. The static functions take the change as an argument and do the work; the widget
 * only stores a change and passes it to them. size() and paint() share the same fonts, gaps and
 * text, so a change to one must be matched in the other. drawsNothing() decides for both whether
 * there is a badge at all.
 */
#include "components/RankChangeBadge.h"

#include "components/Contrast.h"
#include "components/Formatters.h"
#include "components/Symbols.h"
#include "components/Theme.h"

#include <QPainter>
#include <QStringBuilder>

namespace korvane {

namespace {

constexpr double kArrowSide = 9.0;
constexpr double kRankArrowGap = 1.0;
constexpr double kCapsulePadX = 4.0;
constexpr double kCapsulePadY = 1.0;
constexpr double kCapsuleWash = 0.18;

QFont numberFont()
{
    return Theme::fixedFont(9, QFont::DemiBold);
}

QFont newFont()
{
    return Theme::fixedFont(8, QFont::Bold);
}

// False for an empty optional, so callers may dereference the change once this returns true.
bool isMove(const std::optional<RankChange>& change)
{
    return change && (change->kind == RankChange::Kind::up || change->kind == RankChange::Kind::down);
}

// Adds the same amount to red, green and blue and caps each at 1.0, leaving alpha alone. With
// 0.25, a channel of 0.5 becomes 0.75 and one of 0.9 becomes 1.0.
QColor brightened(QColor color, double amount)
{
    if (amount <= 0) {
        return color;
    }
    return QColor::fromRgbF(static_cast<float>(std::min(1.0, color.redF() + amount)),
                            static_cast<float>(std::min(1.0, color.greenF() + amount)),
                            static_cast<float>(std::min(1.0, color.blueF() + amount)), color.alphaF());
}

// The tint lifted for a dark ground, then further toward white just far enough to read on it. It
// only ever moves toward white: toward black it would sink into the dark ground.
QColor readableOnDark(const QColor& tint, const QColor& ground)
{
    constexpr int kSteps = 40;
    QColor lifted;
    // The amount runs from 0.25 at step 0 through 0.625 at step 20 to 1.0 at step 40. The first
    // colour with enough contrast wins, which keeps as much of the tint as possible. At the last
    // step each channel is capped at 1.0, so the fallback is white.
    for (int step = 0; step <= kSteps; ++step) {
        const double amount =
            RankChangeBadge::kBrightenOnDark + (1.0 - RankChangeBadge::kBrightenOnDark) * step / kSteps;
        lifted = brightened(tint, amount);
        if (Theme::contrast(lifted, ground) >= Theme::kTextContrast) {
            break;
        }
    }
    return lifted;
}

bool isNew(const std::optional<RankChange>& change)
{
    return change && change->kind == RankChange::Kind::newEntry;
}

} // namespace

RankChangeBadge::RankChangeBadge(std::optional<RankChange> change, QWidget* parent)
    : QWidget(parent)
{
    setChange(change);
}

void RankChangeBadge::setChange(std::optional<RankChange> change)
{
    m_change = change;
    setToolTip(toolTip(change));
    // A hidden widget takes no room in a layout, so an unchanged or unknown rank leaves no gap.
    setVisible(!drawsNothing(change));
    // The new text may have another width, so the layout has to ask for sizeHint() again; update()
    // alone would only repaint.
    updateGeometry();
    update();
}

bool RankChangeBadge::drawsNothing(const std::optional<RankChange>& change)
{
    return !change || change->kind == RankChange::Kind::same;
}

QString RankChangeBadge::text(const std::optional<RankChange>& change)
{
    // Gives the number without a sign or direction; the arrow and the tint carry that.
    if (isMove(change)) {
        return Formatters::plainInteger(change->places);
    }
    if (change && change->kind == RankChange::Kind::newEntry) {
        return tr("NEW");
    }
    return {};
}

QString RankChangeBadge::toolTip(const std::optional<RankChange>& change)
{
    if (!change) {
        return {};
    }
    switch (change->kind) {
    case RankChange::Kind::up:
        return tr("Up %1 since yesterday").arg(Formatters::plainInteger(change->places));
    case RankChange::Kind::down:
        return tr("Down %1 since yesterday").arg(Formatters::plainInteger(change->places));
    case RankChange::Kind::newEntry:
        return tr("New to this chart since yesterday");
    case RankChange::Kind::same:
        break;
    }
    return {};
}

QString RankChangeBadge::symbolName(const std::optional<RankChange>& change)
{
    // Must come first: it rules out an empty change before the dereference below, and leaves just
    // up and down to choose from.
    if (!isMove(change)) {
        return {};
    }
    return change->kind == RankChange::Kind::up ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QColor RankChangeBadge::color(const std::optional<RankChange>& change, const QPalette& palette,
                              const std::optional<QColor>& darkGround)
{
    if (!change) {
        return {};
    }
    QColor tint;
    switch (change->kind) {
    case RankChange::Kind::up:
        tint = Theme::green(palette);
        break;
    case RankChange::Kind::down:
        tint = Theme::red(palette);
        break;
    case RankChange::Kind::newEntry:
        tint = Theme::blue(palette);
        break;
    case RankChange::Kind::same:
        // An unchanged rank gets an invalid colour, like an unknown one; paint() returns before
        // asking for it.
        return {};
    }
    if (!darkGround) {
        return tint;
    }
    // A blue light enough to read on the dark pill would hardly be blue: "NEW" there is white on a
    // capsule filled with the blue (see paint).
    return isNew(change) ? QColor(Qt::white) : readableOnDark(tint, *darkGround);
}

QSizeF RankChangeBadge::size(const std::optional<RankChange>& change)
{
    if (drawsNothing(change)) {
        return {0, 0};
    }
    if (isMove(change)) {
        const QFontMetricsF metrics(numberFont());
        // Arrow, gap and digits side by side: digits 12 wide give 9 + 1 + 12 = 22. The height is
        // that of the taller part.
        return {kArrowSide + kRankArrowGap + metrics.horizontalAdvance(text(change)),
                std::max(kArrowSide, metrics.height())};
    }
    const QFontMetricsF metrics(newFont());
    // The padding counts on both sides, so the capsule is 8 wider and 2 higher than its text.
    return {metrics.horizontalAdvance(text(change)) + 2 * kCapsulePadX, metrics.height() + 2 * kCapsulePadY};
}

void RankChangeBadge::paint(QPainter& painter, QPointF origin, double height, const std::optional<RankChange>& change,
                            const QPalette& palette, const std::optional<QColor>& darkGround)
{
    if (drawsNothing(change)) {
        return;
    }
    const QSizeF badge = size(change);
    // Centres the badge in the given height: 14 high in a row of 20 starts 3 below the origin.
    const double top = origin.y() + (height - badge.height()) / 2;
    const QColor tint = color(change, palette, darkGround);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isMove(change)) {
        Symbols::paint(painter, symbolName(change),
                       QRectF(origin.x(), top + (badge.height() - kArrowSide) / 2, kArrowSide, kArrowSide), tint);
        painter.setFont(numberFont());
        painter.setPen(tint);
        // The width leaves out the arrow but not the gap, so the box is one unit wider than the
        // digits.
        painter.drawText(
            QRectF(origin.x() + kArrowSide + kRankArrowGap, top, badge.width() - kArrowSide, badge.height()),
            Qt::AlignLeft | Qt::AlignVCenter, text(change));
    } else {
        const QRectF capsule(origin.x(), top, badge.width(), badge.height());
        painter.setPen(Qt::NoPen);
        // Without a dark ground the capsule is a faint wash of the text's own blue. On a dark
        // ground the text is white, so the blue moves to the fill, which is picked with that white
        // in mind.
        painter.setBrush(darkGround ? Theme::faceUnder(Theme::blue(palette), tint)
                                    : Theme::withOpacity(tint, kCapsuleWash));
        // A radius of half the height makes the ends full half circles.
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(newFont());
        painter.setPen(tint);
        painter.drawText(capsule, Qt::AlignCenter, text(change));
    }
    painter.restore();
}

QSize RankChangeBadge::sizeHint() const
{
    // toSize() rounds to the nearest integer and may round down: 24.4 becomes 24. The extra pixel
    // keeps the badge from being cut off.
    return size(m_change).toSize() + QSize(1, 1);
}

void RankChangeBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), height(), m_change, palette());
}

} // namespace korvane
