#include "components/LinkButton.h"

#include "components/AccessibleParts.h"
#include "components/FocusRing.h"
#include "components/ItemPainting.h"
#include "components/KeyboardFocusMark.h"
#include "components/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QStylePainter>

namespace korvane {

namespace {

constexpr int kLinkPadding = 2;

// The fewest characters an elidable link keeps when squeezed, "…" included.
constexpr int kShortestLinkCharacters = 6;

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(Theme::font(Theme::TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AccessibleParts::install();
}

bool LinkButton::event(QEvent* event)
{
    // A title is often store text: its "&" marks no key, so the link takes no mnemonic.
    if (event->type() == QEvent::Shortcut) {
        return QWidget::event(event);
    }
    return QPushButton::event(event);
}

void LinkButton::setElidable(bool elidable)
{
    m_elidable = elidable;
    setSizePolicy(elidable ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

QString LinkButton::shownText() const
{
    if (!m_elidable) {
        return text();
    }
    return QFontMetrics(font()).elidedText(ItemPainting::shownStart(text(), width()), Qt::ElideRight,
                                           width() - 2 * kLinkPadding);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kLinkPadding, metrics.height() + 2 * kLinkPadding};
}

QSize LinkButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (!m_elidable) {
        return whole;
    }
    const int shortest = QFontMetrics(font()).averageCharWidth() * kShortestLinkCharacters + 2 * kLinkPadding;
    return {std::min(whole.width(), shortest), whole.height()};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QPalette& colours = palette();
    // The blue of the views rather than the palette's link role, which many dark palettes leave dark.
    QColor colour = isEnabled() ? Theme::blue(colours) : Theme::tertiary(colours);
    if (isDown()) {
        colour = colour.darker(130);
    }
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
    // The style leaves push buttons to draw their own ring.
    if (KeyboardFocusMark::isShownOn(*this)) {
        paintKeyboardRing(painter, QRectF(rect()), colours, colours.color(QPalette::Window));
    }
}

} // namespace korvane
