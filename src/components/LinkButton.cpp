#include "components/LinkButton.h"

#include <QEvent>

namespace korvane {

LinkButton::LinkButton(const QString& text, Theme::TextStyle style, QWidget* parent)
    : QToolButton(parent)
{
    setText(text);
    setFont(Theme::font(style));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    tint();
}

void LinkButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        tint();
    }
}

void LinkButton::tint()
{
    QPalette tinted = palette();
    const QColor blue = Theme::blue(tinted);
    if (tinted.color(QPalette::ButtonText) != blue) {
        tinted.setColor(QPalette::ButtonText, blue);
        setPalette(tinted);
    }
}

} // namespace korvane
