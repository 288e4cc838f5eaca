#include "components/KeyboardScrollArea.h"

#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"

#include <QEvent>
#include <QPainter>

namespace korvane {

namespace {

// The room round the content that the ring is drawn in, so that the content never covers it.
constexpr int kRingRoom = 3;

} // namespace

KeyboardScrollArea::KeyboardScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
}

bool KeyboardScrollArea::event(QEvent* event)
{
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint && KeyboardFocusMark::isShownOn(*this)) {
        QPainter painter(this);
        paintKeyboardRing(painter, QRectF(rect()), palette(), palette().color(QPalette::Window));
    }
    return handled;
}

} // namespace korvane
