/*
 * Measures, paints and hit-tests a badge from one stored look plus its text and symbols. The size
 * hint and the painting lay out the same row of leading symbol, gap, text and trailing symbol,
 * using the same font and symbol size, so a change to the row belongs in both or the contents no
 * longer fit the shape. Setters that affect the size ask the layout for a new one as well as a
 * repaint. Interactivity is kept apart from the look: it decides focus, cursor and whether a click
 * counts.
 */
#include "components/CapsuleBadge.h"

#include "components/AccessibleParts.h"
#include "components/Contrast.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

CapsuleBadge::CapsuleBadge(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Goes through the setter so that focus policy and cursor start in step with the flag; the
    // base class would otherwise let the badge take focus.
    setInteractive(false);
    // A badge that takes no input reads as text, not as a button that does nothing.
    AccessibleParts::install();
}

// The diameter stays 0, so the circle grows from its content: a font 15 high gives a symbol of 15
// and, with 3 on each side, a circle 21 across.
CapsuleBadge::Look CapsuleBadge::symbolCircle(ViewTints::Tint tint, double pointSize)
{
    Look look;
    look.tint = tint;
    look.fill = Fill::filled;
    look.circle = true;
    look.pointSize = pointSize;
    look.weight = QFont::Bold;
    look.padding = QMargins(3, 3, 3, 3);
    return look;
}

void CapsuleBadge::setLook(const Look& look)
{
    m_look = look;
    updateGeometry();
    update();
}

void CapsuleBadge::setSymbol(const QString& symbolName)
{
    m_symbolName = symbolName;
    updateGeometry();
    update();
}

void CapsuleBadge::setTrailingSymbol(const QString& symbolName)
{
    m_trailingName = symbolName;
    updateGeometry();
    update();
}

void CapsuleBadge::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QFont CapsuleBadge::badgeFont() const
{
    QFont badge = font();
    // A fixed point size wins over the scale; without one, a widget font of 10 points at scale
    // 0.85 gives 8.5.
    badge.setPointSizeF(m_look.pointSize > 0 ? m_look.pointSize : badge.pointSizeF() * m_look.fontScale);
    badge.setWeight(m_look.weight);
    return badge;
}

int CapsuleBadge::symbolSize() const
{
    if (m_symbolName.isEmpty() && m_trailingName.isEmpty()) {
        return 0;
    }
    // A fixed circle gives its symbol 0.52 of the diameter, so 20 makes 10.4, rounded to 10.
    // Otherwise the symbol is as tall as a line of the badge's text.
    if (m_look.circle && m_look.diameter > 0) {
        return qRound(m_look.diameter * 0.52);
    }
    return QFontMetrics(badgeFont()).height();
}

QSize CapsuleBadge::sizeHint() const
{
    if (m_look.circle && m_look.diameter > 0) {
        return {m_look.diameter, m_look.diameter};
    }
    const QFontMetrics metrics(badgeFont());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int symbol = symbolSize();
    const int leading = m_symbolName.isEmpty() ? 0 : symbol;
    const int gap = leading > 0 && textWidth > 0 ? m_look.spacing : 0;
    // The trailing symbol brings its own spacing, even with no text before it. With padding 8, a
    // leading symbol of 14, spacing 4, text of 30 and no trailing symbol, the width is 8 + 14 + 4
    // + 30 + 8 = 64.
    const int trailing = m_trailingName.isEmpty() ? 0 : symbol + m_look.spacing;
    const int width = m_look.padding.left() + leading + gap + textWidth + trailing + m_look.padding.right();
    const int height = m_look.padding.top() + std::max(symbol, metrics.height()) + m_look.padding.bottom();
    return m_look.circle ? QSize(std::max(width, height), std::max(width, height)) : QSize(width, height);
}

bool CapsuleBadge::hitButton(const QPoint& position) const
{
    // Refusing the hit makes the base class ignore a mouse press, which then goes on to the parent
    // widget.
    if (!m_interactive) {
        return false;
    }
    if (m_look.circle) {
        const QPointF centre = QRectF(rect()).center();
        const double radius = std::min(width(), height()) / 2.0;
        return QLineF(centre, position).length() <= radius;
    }
    return rect().contains(position);
}

void CapsuleBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // The badge's font can be a scaled copy of the widget's, so a new widget font can change
        // the size hint.
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

QColor CapsuleBadge::inkColor(const Look& look, const QPalette& palette)
{
    if (look.fill == Fill::filled) {
        return Qt::white;
    }
    // The tint itself where it reads on its wash, else the nearest shade of it that does: on the window
    // and on a card, where badges sit too.
    const QColor wash = ViewTints::wash(look.tint, palette, look.washOpacity);
    QColor ink = ViewTints::color(look.tint, palette);
    // Each round starts from the ink the last one settled on. The wash is composed onto the ground
    // first, because the contrast calculation takes a translucent ground as lying on black.
    for (const QColor& ground : {palette.color(QPalette::Window), Theme::secondaryBackground(palette)}) {
        ink = Theme::readable(ink, Theme::composed(wash, ground));
    }
    return ink;
}

void CapsuleBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize natural = sizeHint();
    // The shape keeps its natural size in a larger widget, centred, and shrinks with a smaller
    // one.
    QRectF shape(QPointF(0, 0), QSizeF(natural).boundedTo(size()));
    shape.moveCenter(QRectF(rect()).center());
    const QPalette colors = palette();
    const bool filled = m_look.fill == Fill::filled;
    const double radius = shape.height() / 2;

    QPainterPath outline;
    if (m_look.circle) {
        outline.addEllipse(shape);
    } else {
        outline.addRoundedRect(shape, radius, radius);
    }
    if (m_look.ringed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 71));
        // Painted before the face and half a unit lower, so the shadow shows below the bottom
        // edge.
        painter.drawPath(outline.translated(0, 0.5));
    }
    painter.setPen(Qt::NoPen);
    if (filled) {
        painter.setBrush(ViewTints::gradient(m_look.tint, colors, shape));
    } else {
        painter.setBrush(ViewTints::wash(m_look.tint, colors, m_look.washOpacity));
    }
    painter.drawPath(outline);
    if (m_look.ringed) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.color(QPalette::Window), 1.5));
        // Half the pen's width of 1.5, so the ring's outer side ends at the shape's edge instead
        // of spilling over it.
        const double inset = 0.75;
        painter.drawEllipse(shape.adjusted(inset, inset, -inset, -inset));
    }
    if (KeyboardFocusMark::isShownOn(*this)) {
        // Inside the edge, in the selection colour moved until it stands 3:1 from the badge's face.
        const QColor face = filled ? ViewTints::color(m_look.tint, colors)
                                   : Theme::composed(ViewTints::wash(m_look.tint, colors, m_look.washOpacity),
                                                     colors.color(QPalette::Window));
        const double inset = 1;
        const QRectF inside = shape.adjusted(inset, inset, -inset, -inset);
        QPainterPath ring;
        if (m_look.circle) {
            ring.addEllipse(inside);
        } else {
            // The radius shrinks by the same inset as the rectangle, which keeps the ring parallel
            // to the capsule's edge.
            ring.addRoundedRect(inside, radius - inset, radius - inset);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(Theme::readable(colors.color(QPalette::Highlight), face, Theme::kControlContrast), 2 * inset));
        painter.drawPath(ring);
    }

    const QColor ink = inkColor(m_look, colors);
    const int symbol = symbolSize();
    const QFontMetrics metrics(badgeFont());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int leading = m_symbolName.isEmpty() ? 0 : symbol;
    const int gap = leading > 0 && textWidth > 0 ? m_look.spacing : 0;
    const int trailing = m_trailingName.isEmpty() ? 0 : symbol + m_look.spacing;
    // The row is centred as a whole: 14 + 4 + 30 + 18 = 66 starts 33 left of the centre. From here
    // x moves along to the end of each part drawn.
    double x = shape.center().x() - (leading + gap + textWidth + trailing) / 2.0;
    if (leading > 0) {
        const QPixmap pixmap = tintedSymbol(m_symbolName, ink, symbol, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, shape.center().y() - symbol / 2.0), pixmap);
        x += symbol + gap;
    }
    if (textWidth > 0) {
        painter.setFont(badgeFont());
        painter.setPen(ink);
        // The extra unit of width leaves room for an advance that was rounded to a whole number.
        painter.drawText(QRectF(x, shape.top(), textWidth + 1, shape.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        x += textWidth;
    }
    if (trailing > 0) {
        const QPixmap pixmap = tintedSymbol(m_trailingName, ink, symbol, devicePixelRatioF());
        painter.drawPixmap(QPointF(x + m_look.spacing, shape.center().y() - symbol / 2.0), pixmap);
    }
}

} // namespace korvane
