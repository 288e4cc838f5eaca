#include "components/LinkButton.h"

#include "components/Theme.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace korvane {

namespace {

constexpr int kLinkPadding = 2;

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(Theme::font(Theme::TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kLinkPadding, metrics.height() + 2 * kLinkPadding};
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
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace korvane
