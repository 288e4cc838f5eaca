#include "components/WindowPlacement.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace korvane::WindowPlacement {

namespace {

bool isExposed(const QWidget& window)
{
    return window.isVisible() && window.windowHandle() != nullptr && window.windowHandle()->isExposed();
}

// What the frame takes round a shown window, as the desktop tells it: nothing on a desktop without
// frames, and nothing yet where the desktop frames the window later (the frame watch fits the
// window again once it does). Read from the window itself: the widget's copy follows only its moves.
QMargins shownFrame(const QWidget& window)
{
    return window.windowHandle()->frameMargins();
}

// Before the desktop has shown a window its frame is not known: it is taken to be as wide as the
// fallback's or `known`, whichever is wider.
QMargins guessedFrame(QMargins known = {})
{
    const QMargins fallback = fallbackFrame();
    return {std::max(fallback.left(), known.left()), std::max(fallback.top(), known.top()),
            std::max(fallback.right(), known.right()), std::max(fallback.bottom(), known.bottom())};
}

QMargins frameOf(const QWidget& window)
{
    return isExposed(window) ? shownFrame(window) : guessedFrame();
}

// At a scale of a fraction, Qt rounds the frame the desktop tells in device pixels to the window's
// own, down as well as up, and the window's place and size to device pixels: a pixel more on each
// side keeps the window whole inside its room all the same.
QMargins withRounding(QMargins frame, const QScreen& screen)
{
    const qreal ratio = screen.devicePixelRatio();
    return ratio == std::floor(ratio) ? frame : frame + QMargins(1, 1, 1, 1);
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

// Sizes the window to `preferred`, less where the available area of its screen is smaller, and
// moves it only as far as it must to stay inside that area, `frame` included.
void fit(QWidget& window, QSize preferred, QMargins frame)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins room = withRounding(frame, *screen);
    const QSize size = preferred.boundedTo(available.size().shrunkBy(room)).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize framed = size.grownBy(room);
    const QPoint at = window.geometry().topLeft() - QPoint(room.left(), room.top());
    const QPoint inside(placedWithin(at.x(), framed.width(), available.left(), available.width()),
                        placedWithin(at.y(), framed.height(), available.top(), available.height()));
    if (inside != at) {
        placeClient(window, inside, room);
    }
}

// The desktop may frame a window only after it is shown, and frame it anew later: until the user
// first moves or resizes the window, it is fitted again with its preferred size whenever the frame
// it tells differs from the one the window was last fitted with. An X11 window manager tells a new
// frame in a property of the window, which Qt reads without an event of its own.
class FrameWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    /// Starts watching a window that is not shown yet, or tells a shown window's watch, if it still
    /// has one, the size and place it has just been fitted to.
    static void keep(QWidget& window, QSize preferred)
    {
        // Without a meta-object of its own, it is found by its name.
        auto* watch = dynamic_cast<FrameWatch*>(window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        const bool exposed = isExposed(window);
        if (watch == nullptr && exposed) {
            return;
        }
        if (watch == nullptr) {
            watch = new FrameWatch(window);
        }
        watch->m_preferred = preferred;
        watch->m_placed = window.geometry();
        watch->m_frame = exposed ? std::optional(shownFrame(window)) : std::nullopt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Its window exists once it is shown.
            if (watched == m_window && m_window->windowHandle() != nullptr) {
                m_window->windowHandle()->installEventFilter(this);
            }
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // What the desktop did, not what the window was just asked to do.
            if (event->spontaneous()) {
                checkSoon();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" && m_window && m_window->internalWinId() != 0) {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == m_window->internalWinId()) {
                checkSoon();
            }
        }
        return false;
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
        // Removed by the filter's own destructor.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Once the event is handled: the window's geometry is not changed while Qt handles it.
    void checkSoon()
    {
        if (!m_checkPending) {
            m_checkPending = true;
            QTimer::singleShot(0, this, [this] {
                m_checkPending = false;
                check();
            });
        }
    }

    void check()
    {
        if (!m_window || !isExposed(*m_window)) {
            return;
        }
        if ((m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
            stop();
            return;
        }
        const QMargins frame = shownFrame(*m_window);
        const QRect now = m_window->geometry();
        if (m_frame == frame) {
            // Elsewhere with the frame it had: the next frame told shows whether the user moved it,
            // as a window manager may move a window it frames anew before it tells the new frame.
            // Only where it ends a new framing already told is the window fitted again.
            if (!isNear(now, m_placed) && m_reframing && m_reframing->explains(now, m_placed.size())) {
                fit(*m_window, m_preferred, frame);
                m_placed = m_window->geometry();
            }
            return;
        }
        if (m_frame.has_value()) {
            const Reframing reframing{m_placed, QPoint(frame.left() - m_frame->left(), frame.top() - m_frame->top())};
            if (!reframing.explains(now, m_placed.size()) &&
                !(m_reframing && m_reframing->explains(now, m_placed.size()))) {
                stop();
                return;
            }
            m_reframing = reframing;
        }
        fit(*m_window, m_preferred, frame);
        m_frame = frame;
        m_placed = m_window->geometry();
    }

    // The window is the user's from now on.
    void stop()
    {
        m_window = nullptr;
        deleteLater();
    }

    // To a pixel, which Qt may round either way at a scale of a fraction (or a step of the window
    // manager's sizes).
    static bool isNear(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

    static bool isNear(QSize a, QSize b)
    {
        return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
    }

    static bool isNear(const QRect& a, const QRect& b)
    {
        return isNear(a.topLeft(), b.topLeft()) && isNear(a.size(), b.size());
    }

    // A window framed anew, where the window manager may put it: its own area or its frame's corner
    // kept in place, at the size it had or the one it was fitted to since.
    struct Reframing
    {
        QRect before;
        QPoint shift;

        bool explains(const QRect& now, QSize fitted) const
        {
            return (isNear(now.topLeft(), before.topLeft()) || isNear(now.topLeft(), before.topLeft() + shift)) &&
                   (isNear(now.size(), before.size()) || isNear(now.size(), fitted));
        }
    };

    static constexpr QLatin1StringView kName{"windowPlacementFrameWatch"};

    QPointer<QWidget> m_window;
    QSize m_preferred;
    QRect m_placed;
    // The frame the window was last fitted with once shown; none before.
    std::optional<QMargins> m_frame;
    // The last new framing told, whose end the window manager may tell later.
    std::optional<Reframing> m_reframing;
    bool m_checkPending = false;
};

// Keeps a window's base size at its least size, which its layout may change whenever it is laid
// out (the layout has handled the request before the window's filters see it).
class LeastSizeSteps : public QObject
{
public:
    static void keep(QWidget& window)
    {
        if (window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly) == nullptr) {
            window.installEventFilter(new LeastSizeSteps(window));
        }
        follow(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            follow(*static_cast<QWidget*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit LeastSizeSteps(QWidget& window)
        : QObject(&window)
    {
        setObjectName(kName);
    }

    static void follow(QWidget& window)
    {
        if (window.baseSize() != window.minimumSize()) {
            window.setBaseSize(window.minimumSize());
        }
    }

    static constexpr QLatin1StringView kName{"windowPlacementLeastSizeSteps"};
};

} // namespace

QMargins fallbackFrame()
{
    return {4, 32, 4, 4};
}

void openInside(QWidget& window, QSize preferred, const QWidget* anchor)
{
    LeastSizeSteps::keep(window);
    const QWidget* shownAnchor = anchor != nullptr && anchor->window()->isVisible() ? anchor->window() : nullptr;
    QScreen* screen = shownAnchor != nullptr ? shownAnchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame =
        withRounding(guessedFrame(shownAnchor != nullptr ? frameOf(*shownAnchor) : QMargins()), *screen);
    const QSize size = preferred.boundedTo(available.size().shrunkBy(frame)).expandedTo(window.minimumSize());
    window.resize(size);
    // Without a window to open over, the window manager places it where it places windows.
    if (shownAnchor != nullptr) {
        const QSize framed = size.grownBy(frame);
        const QPoint centred = shownAnchor->geometry().marginsAdded(frameOf(*shownAnchor)).center() -
                               QPoint(framed.width() / 2, framed.height() / 2);
        const QPoint corner(placedWithin(centred.x(), framed.width(), available.left(), available.width()),
                            placedWithin(centred.y(), framed.height(), available.top(), available.height()));
        placeClient(window, corner, frame);
    }
    FrameWatch::keep(window, preferred);
}

void resizeInside(QWidget& window, QSize preferred)
{
    LeastSizeSteps::keep(window);
    fit(window, preferred, frameOf(window));
    FrameWatch::keep(window, preferred);
}

void stepFromLeastSize(QWidget& window)
{
    LeastSizeSteps::keep(window);
}

} // namespace korvane::WindowPlacement
