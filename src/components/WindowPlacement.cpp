#include "components/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace korvane::WindowPlacement {

namespace {

bool isExposed(const QWidget& window)
{
    return window.isVisible() && window.windowHandle() != nullptr && window.windowHandle()->isExposed();
}

// A window the desktop has shown tells what its frame takes (nothing on a desktop without frames);
// before that its frame is not known yet, and is taken to be as wide as the fallback or `known`'s,
// whichever is wider.
QMargins frameOf(const QWidget* window, QMargins known = {})
{
    if (window == nullptr || !isExposed(*window)) {
        const QMargins fallback = fallbackFrame();
        return {std::max(fallback.left(), known.left()), std::max(fallback.top(), known.top()),
                std::max(fallback.right(), known.right()), std::max(fallback.bottom(), known.bottom())};
    }
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The window's own area, where its frame's corner at `corner` puts it: until the desktop has framed
// a window, a move would place its own area there and the frame above and left of it.
void placeClient(QWidget& window, QPoint corner, QMargins frame)
{
    window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
}

int placedWithin(int wanted, int extent, int first, int room)
{
    return std::clamp(wanted, first, std::max(first, first + room - extent));
}

// Until the desktop has shown the window with its frame, its size and place rest on a guess of the
// frame and may be overridden as the desktop maps it: once it is shown, the last size asked for is
// asked again with the frame it has.
class FrameWatch : public QObject
{
public:
    static void keep(QWidget& window, QSize preferred)
    {

        // Without a meta-object of its own, it is found by its name.
        auto* watch = dynamic_cast<FrameWatch*>(window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        if (watch == nullptr) {
            watch = new FrameWatch(window);
        }
        watch->m_preferred = preferred;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle() != nullptr) {
            m_window->windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && !m_fitting && m_window && isExposed(*m_window)) {
            // Once the expose is handled: the window's geometry is not changed while it is.
            m_fitting = true;
            QTimer::singleShot(0, this, [this] {
                if (m_window) {
                    resizeInside(*m_window, m_preferred);
                }
                delete this;
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FrameWatch(QWidget& window)
        : QObject(&window)
        , m_window(&window)
    {
        setObjectName(kName);
        window.installEventFilter(this);
        if (window.windowHandle() != nullptr) {
            window.windowHandle()->installEventFilter(this);
        }
    }

    static constexpr QLatin1StringView kName{"windowPlacementFrameWatch"};

    QPointer<QWidget> m_window;
    QSize m_preferred;
    bool m_fitting = false;
};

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
    const QMargins frame = frameOf(nullptr, shownAnchor != nullptr ? frameOf(shownAnchor) : QMargins());
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = preferred.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);

    const QSize framed = size.grownBy(frame);
    const QRect around = shownAnchor != nullptr ? shownAnchor->frameGeometry() : available;
    const QPoint centred = around.center() - QPoint(framed.width() / 2, framed.height() / 2);
    const QPoint corner(placedWithin(centred.x(), framed.width(), available.left(), available.width()),
                        placedWithin(centred.y(), framed.height(), available.top(), available.height()));
    placeClient(window, corner, frame);
    FrameWatch::keep(window, preferred);
}

void resizeInside(QWidget& window, QSize preferred)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    // A window can be exposed before the window manager has told its frame: none yet may mean one to
    // come (the manager then shrinks the window to fit and leaves its title bar above the screen), so
    // room is left for the fallback's.
    const QMargins measured = frameOf(&window);
    const QMargins frame = measured.isNull() ? frameOf(nullptr) : measured;
    const QSize size = preferred.boundedTo(available.size().shrunkBy(frame)).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize framed = size.grownBy(frame);
    const QPoint at = window.geometry().topLeft() - QPoint(frame.left(), frame.top());
    const QPoint inside(placedWithin(at.x(), framed.width(), available.left(), available.width()),
                        placedWithin(at.y(), framed.height(), available.top(), available.height()));
    if (inside != at) {
        placeClient(window, inside, frame);
    }
    if (!isExposed(window)) {
        FrameWatch::keep(window, preferred);
    }
}

} // namespace korvane::WindowPlacement
