#include "components/ClearFieldButton.h"

#include "components/KeyboardPlace.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QEvent>

namespace korvane {

ClearFieldButton::ClearFieldButton(QWidget* parent, Level level)
    : QToolButton(parent)
    , m_level(level)
{
    setAutoRaise(true);
    // It clears or removes: the keyboard comes to it only where the user moves it.
    KeyboardPlace::neverHandTo(*this);
    refreshIcon();
}

void ClearFieldButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcon();
    }
}

void ClearFieldButton::refreshIcon()
{
    const QColor level = m_level == Level::secondary ? Theme::secondary(palette()) : Theme::tertiary(palette());
    setIcon(tintedSymbolIcon(QStringLiteral("xmark.circle.fill"), level));
}

} // namespace korvane
