#include "components/LinkButton.h"

#include "components/ViewTints.h"

#include <QEvent>
#include <QFontMetrics>

namespace korvane {

LinkButton::LinkButton(const QString& text, Theme::TextStyle style, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setFont(Theme::font(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    applyColour();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 8, metrics.height() + 4};
}

void LinkButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) && !m_applying) {
        applyColour();
    }
}

void LinkButton::applyColour()
{
    m_applying = true;
    setPalette(QPalette());
    QPalette colours = palette();
    // The blue tint rather than the palette's link role, which many dark palettes leave dark blue.
    const QColor link = isEnabled() ? ViewTints::color(ViewTints::Tint::blue, colours)
                                    : colours.color(QPalette::Disabled, QPalette::Text);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::ButtonText, link);
    }
    setPalette(colours);
    m_applying = false;
}

} // namespace korvane
