#include "components/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvane::WindowPlacement {

namespace {

// A window the desktop has shown tells what its frame takes; one on a desktop without frames
// (or not shown yet) has none to tell.
QMargins frameOf(const QWidget* shown)
{
    if (shown == nullptr || !shown->isVisible()) {
        return fallbackFrame();
    }
    const QRect frame = shown->frameGeometry();
    const QRect client = shown->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

int placedWithin(int wanted, int extent, int first, int room)
{
    return std::clamp(wanted, first, std::max(first, first + room - extent));
}

} // namespace

QMargins fallbackFrame()
{
    return {4, 32, 4, 4};
}

void openInside(QWidget& window, QSize preferred, const QWidget* anchor)
{
    const QWidget* shownAnchor = anchor != nullptr && anchor->window()->isVisible() ? anchor->window() : nullptr;
    QScreen* screen = shownAnchor != nullptr ? shownAnchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(shownAnchor);
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = preferred.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);

    const QSize framed = size.grownBy(frame);
    const QRect around = shownAnchor != nullptr ? shownAnchor->frameGeometry() : available;
    const QPoint centred = around.center() - QPoint(framed.width() / 2, framed.height() / 2);
    window.move(placedWithin(centred.x(), framed.width(), available.left(), available.width()),
                placedWithin(centred.y(), framed.height(), available.top(), available.height()));
}

void resizeInside(QWidget& window, QSize preferred)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(&window);
    const QSize size = preferred.boundedTo(available.size().shrunkBy(frame)).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize framed = size.grownBy(frame);
    const QPoint at = window.frameGeometry().topLeft();
    const QPoint inside(placedWithin(at.x(), framed.width(), available.left(), available.width()),
                        placedWithin(at.y(), framed.height(), available.top(), available.height()));
    if (inside != at) {
        window.move(inside);
    }
}

} // namespace korvane::WindowPlacement
