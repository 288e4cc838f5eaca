/*
 * Draws a check mark either as a widget or through the static paint(), for callers that have a
 * painter of their own. The widget stores no owned flag: its visibility is the state. Callers that
 * lay the mark out themselves take its room from width().
 */
#include "components/OwnedBadge.h"

#include "components/Symbols.h"
#include "components/Theme.h"

#include <QPainter>

namespace korvane {

OwnedBadge::OwnedBadge(bool isOwned, QWidget* parent)
    : QWidget(parent)
{
    setToolTip(toolTip());
    setAccessibleName(accessibleLabel());
    setFixedSize(sizeHint());
    setOwned(isOwned);
}

void OwnedBadge::setOwned(bool isOwned)
{
    // A layout skips a hidden widget, so the fixed size costs no room.
    setVisible(isOwned);
}

QSize OwnedBadge::sizeHint() const
{
    return {static_cast<int>(kSide), static_cast<int>(kSide)};
}

QString OwnedBadge::toolTip()
{
    return tr("You already have this app. It is in My Apps.");
}

QString OwnedBadge::accessibleLabel()
{
    return tr("In My Apps");
}

double OwnedBadge::width(bool isOwned)
{
    return isOwned ? kSide : 0;
}

void OwnedBadge::paint(QPainter& painter, const QRectF& rect, const QPalette& palette)
{
    Symbols::paint(painter, QStringLiteral("checkmark.circle.fill"), rect, Theme::green(palette));
}

void OwnedBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), palette());
}

} // namespace korvane
