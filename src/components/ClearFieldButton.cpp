#include "components/ClearFieldButton.h"

#include "components/Theme.h"
#include "components/TintedSymbol.h"

#include <QEvent>

namespace korvane {

ClearFieldButton::ClearFieldButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    refreshIcon();
}

QPixmap ClearFieldButton::symbol(const QPalette& palette, int size, qreal devicePixelRatio)
{
    return tintedSymbol(QStringLiteral("xmark.circle.fill"), Theme::tertiary(palette), size, devicePixelRatio);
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
    const int side = std::max(iconSize().width(), iconSize().height());
    setIcon(QIcon(symbol(palette(), side, devicePixelRatioF())));
}

} // namespace korvane
