/*
 * Shows one image at a time and reports pointer input without acting on it. A new address takes
 * its image from the loader's cache or starts a coroutine that delivers it later, and painting
 * picks the failure text, the spinner or the image from the state left behind. Pinches, Ctrl+wheel
 * and drags go out as signals; what they do to the picture comes back through setZoom(), which the
 * drawn rectangle is computed from. A generation number ties each load to the address it was
 * started for.
 */
#include "views/screenshots/ScreenshotCanvas.h"

#include "app/ImageLoader.h"
#include "views/screenshots/SpinnerPainting.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <cmath>

namespace korvane {

namespace {

constexpr double kSpinnerSide = 36;

} // namespace

ScreenshotCanvas::ScreenshotCanvas(ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
{
    setObjectName(QStringLiteral("screenshotCanvas"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    m_spin.setInterval(SpinnerPainting::kStepMilliseconds);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        ++m_step;
        update();
    });
}

void ScreenshotCanvas::setUrl(std::optional<std::string> url)
{
    // The viewer sets the address on every refresh (each zoom step, each move of a drag): the same
    // address keeps its load, its image or its failure until another one is shown.
    if (url == m_url) {
        return;
    }
    m_url = std::move(url);
    m_image.reset();
    m_loadFailed = false;
    // Raised on each change of address, even to none, so that a load still under way for the
    // earlier one no longer matches.
    ++m_generation;
    if (m_url) {
        if (auto cached = m_loader.cachedImage(*m_url)) {
            m_image = std::move(cached);
        } else {
            load(m_loader, *m_url, this, m_generation);
        }
    }
    if (m_url && !m_image) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    update();
}

// Static and given a guarded pointer because the canvas may be deleted while the load is
// suspended. The address is taken by value so the coroutine owns its copy; the loader is only
// referenced and must outlive the wait.
QCoro::Task<> ScreenshotCanvas::load(ImageLoader& loader, std::string url, QPointer<ScreenshotCanvas> self,
                                     std::uint64_t generation)
{
    auto image = co_await loader.image(url);
    // The pointer is tested before anything is read through it. If A was started at generation 1
    // and B at 2, a late result for A finds 1 against 2 and is dropped.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    // A screenshot that cannot be loaded says so rather than spinning on as if it were coming.
    if (!image) {
        self->m_loadFailed = true;
        self->m_spin.stop();
        self->update();
        co_return;
    }
    self->m_image = std::move(image);
    self->m_spin.stop();
    self->update();
}

QString ScreenshotCanvas::failedText()
{
    return tr("This screenshot couldn't be loaded.");
}

void ScreenshotCanvas::setZoom(const ScreenshotZoom& drawn, bool zoomed)
{
    if (drawn == m_zoom && zoomed == m_zoomed) {
        return;
    }
    m_zoom = drawn;
    m_zoomed = zoomed;
    if (m_zoomed) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
    update();
}

QRectF ScreenshotCanvas::frame() const
{
    // Fitted, a 1000 by 700 canvas leaves a frame of 944 by 624 starting at (28, 56); zoomed, the
    // frame is the full 1000 by 700.
    const QRect area = m_zoomed ? rect() : rect().marginsRemoved(kFittedInsets);
    return QRectF(area);
}

QRectF ScreenshotCanvas::imageRect() const
{
    if (!m_image || m_image->isNull()) {
        return {};
    }
    const QRectF box = frame();
    // The zoom multiplies the fitted size, not the image's own pixels: a 1200 by 2400 image in a
    // 1000 by 700 frame fits at 350 by 700, and a scale of 2 draws it at 700 by 1400.
    QSizeF fitted = QSizeF(m_image->size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF shown(QPointF(), fitted * m_zoom.scale);
    shown.moveCenter(box.center() + m_zoom.offset);
    return shown;
}

void ScreenshotCanvas::paintEvent(QPaintEvent*)
{
    if (!m_url) {
        return;
    }
    QPainter painter(this);
    // Tested before the missing image, because a failed load has no image either and would
    // otherwise show the spinner.
    if (m_loadFailed) {
        painter.setPen(Qt::white);
        painter.drawText(frame(), Qt::AlignCenter | Qt::TextWordWrap, failedText());
        return;
    }
    if (!m_image) {
        QRectF spinner(QPointF(), QSizeF(kSpinnerSide, kSpinnerSide));
        spinner.moveCenter(frame().center());
        SpinnerPainting::paint(painter, spinner, Qt::white, m_step);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), *m_image);
}

bool ScreenshotCanvas::event(QEvent* event)
{
    if (handleGesture(event)) {
        return true;
    }
    return QWidget::event(event);
}

// Touchpad pinches arrive as native zoom gestures, touch screens' as pinch gestures; both become
// one magnification since the pinch began.
bool ScreenshotCanvas::handleGesture(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinchMagnification = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Each native event carries only its own increment, so they are multiplied up: two
            // events of 0.1 give 1.1, then 1.21.
            m_pinchMagnification *= 1 + gesture->value();
            emit pinchChanged(m_pinchMagnification);
            return true;
        case Qt::EndNativeGesture:
            emit pinchEnded();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // This factor already counts from the start of the pinch, so it is passed on as it is.
            // The last change goes out before the end, and a cancelled pinch ends like a finished
            // one.
            emit pinchChanged(pinch->totalScaleFactor());
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) {
                emit pinchEnded();
            }
            gestures->accept(pinch);
            return true;
        }
    }
    return false;
}

void ScreenshotCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedAt = event->position();
    m_dragging = false;
}

void ScreenshotCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt) {
        return;
    }
    const QPointF translation = event->position() - *m_pressedAt;
    // The distance only holds back the start: a move of (6, 8) measures exactly 10 and begins the
    // drag with that whole translation. After that, moving back towards the press is still
    // reported.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < kDragDistance) {
        return;
    }
    if (!m_dragging && m_zoomed) {
        setCursor(Qt::ClosedHandCursor);
    }
    m_dragging = true;
    emit dragChanged(translation);
}

void ScreenshotCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt) {
        return;
    }
    m_pressedAt.reset();
    // A press that never became a drag ends without any signal.
    if (m_dragging) {
        m_dragging = false;
        if (m_zoomed) {
            setCursor(Qt::OpenHandCursor);
        }
        emit dragEnded();
    }
}

void ScreenshotCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt sends the second press as this event, so forgetting the press position keeps moves
        // before the final release from starting a drag.
        m_pressedAt.reset();
        emit doubleClicked();
    }
}

void ScreenshotCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // A wheel notch is 120 units: 240 gives 1.25 squared, or 1.5625, and -120 gives 0.8. Each
    // wheel event is a complete pinch of its own, so its end follows at once.
    const double notches = event->angleDelta().y() / 120.0;
    emit pinchChanged(std::pow(kWheelStep, notches));
    emit pinchEnded();
    event->accept();
}

} // namespace korvane
