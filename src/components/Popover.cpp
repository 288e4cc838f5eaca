/*
 * Shows content in a popup frame and works out where such a frame goes. showBelowAnchor() settles
 * the size, place() moves the frame, and placement() does the arithmetic, calling placeAlong()
 * once across and once down. place() and paintEdge() are static and take any widget, so a popup of
 * another class can share the position and the edge.
 */
#include "components/Popover.h"

#include "components/Contrast.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kArrowGap = 4;

/// A part of one direction, from `low` up to `high` (not included).
struct PlacementRoom
{
    int low;
    int high;

    // Touching `high` still fits: in 0 to 1000 a length of 300 holds at 700 but not at 701.
    bool holds(int start, int length) const { return start >= low && start + length <= high; }
};

// Where a length goes along one direction: at `first`, else at `second`, inside the window where
// either fits there, else on the screen; where neither fits, as near `first` as stays inside.
int placeAlong(int first, int second, int length, PlacementRoom window, PlacementRoom screen)
{
    // Both starts are tried in the window before the screen, so `second` inside the window wins
    // over `first` outside it.
    for (const PlacementRoom& room : {window, screen}) {
        for (const int start : {first, second}) {
            if (room.holds(start, length)) {
                return start;
            }
        }
    }
    const PlacementRoom& room = length <= window.high - window.low ? window : screen;
    // With `first` 900, length 300 and a room of 0 to 1000 this gives 700. The inner max keeps the
    // clamp's bounds in order when the length exceeds the room; the start is then `low`.
    return std::clamp(first, room.low, std::max(room.low, room.high - length));
}

} // namespace

Popover::Popover(QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_anchor(anchor)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Popover::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    paintEdge(*this);
}

void Popover::paintEdge(QWidget& popup)
{
    QPainter painter(&popup);
    painter.setPen(Theme::controlEdge(popup.palette()));
    // An outline one pixel wide reaches a pixel past the rectangle's right and bottom, hence the
    // -1.
    painter.drawRect(popup.rect().adjusted(0, 0, -1, -1));
}

void Popover::setContent(QWidget* content)
{
    if (m_content) {
        // Deletion waits for the event loop, so the old content may itself be what asked for the
        // change.
        m_content->deleteLater();
        layout()->removeWidget(m_content);
    }
    m_content = content;
    if (content) {
        layout()->addWidget(content);
    }
}

QPoint Popover::placement(const QWidget& anchor, const QRect& area, const QSize& size)
{
    const QRect around(anchor.mapToGlobal(area.topLeft()), area.size());
    const QScreen* screen = anchor.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(around.topLeft(), size);
    // Cut to the usable screen, so the part of a window that hangs off it offers no room.
    const QRect window = anchor.window()->frameGeometry() & available;

    const int fromLeading = around.left();
    // Left plus width, as QRect::right() is one less. An area at 100, 80 wide, with a frame 200
    // wide gives 100 + 80 - 200 = -20.
    const int fromTrailing = around.left() + around.width() - size.width();
    const bool leftToRight = anchor.layoutDirection() == Qt::LeftToRight;
    const int x = placeAlong(leftToRight ? fromLeading : fromTrailing, leftToRight ? fromTrailing : fromLeading,
                             size.width(), {window.left(), window.left() + window.width()},
                             {available.left(), available.left() + available.width()});
    const int below = around.top() + around.height() + kArrowGap;
    const int above = around.top() - kArrowGap - size.height();
    const int y = placeAlong(below, above, size.height(), {window.top(), window.top() + window.height()},
                             {available.top(), available.top() + available.height()});
    return {x, y};
}

void Popover::place(QWidget& popup, const QWidget& anchor, const QRect& area)
{
    // The frame around a window is known once the window exists: a move before that may miss by it.
    popup.winId();
    popup.move(placement(anchor, area, popup.size()));
}

void Popover::showBelowAnchor()
{
    // place() goes by the present size, so style, layout and size must be settled before it.
    ensurePolished();
    layout()->activate();
    adjustSize();
    if (m_anchor) {
        place(*this, *m_anchor, m_anchor->rect());
    }
    show();
    if (m_content) {
        m_content->setFocus(Qt::PopupFocusReason);
    }
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace korvane
