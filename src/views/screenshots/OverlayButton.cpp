/*
 * Draws a button by hand from back to front: a black face unless the shape is bare, the keyboard
 * focus ring, then the spinner, text or symbol in white. The setters store what painting and the
 * size hint read, then ask for a repaint or a new layout. A timer that runs only while the button
 * is busy advances the step the spinner is drawn at.
 */
#include "views/screenshots/OverlayButton.h"

#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"
#include "components/Symbols.h"
#include "views/screenshots/SpinnerPainting.h"

#include <QPainter>

namespace korvane {

OverlayButton::OverlayButton(QString symbol, Shape shape, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_shape(shape)
{
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the button, but clicking it leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    m_spin.setInterval(SpinnerPainting::kStepMilliseconds);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        ++m_step;
        update();
    });
}

void OverlayButton::setSymbol(QString symbol)
{
    m_symbol = std::move(symbol);
    update();
}

void OverlayButton::setLook(Look look)
{
    m_look = look;
    update();
}

void OverlayButton::setInsets(QMargins insets)
{
    m_insets = insets;
    updateGeometry();
}

void OverlayButton::setContentSize(QSize size)
{
    m_content = size;
    updateGeometry();
}

void OverlayButton::setBusy(bool busy)
{
    // Setting the same state again must not restart the timer, which would put off the spinner's
    // next step.
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    if (busy) {
        m_spin.start();
    } else {
        m_spin.stop();
    }
    update();
}

QSize OverlayButton::sizeHint() const
{
    QSize size = m_content.grownBy(m_insets);
    // A circle takes the longer side for both: 18 by 18 content with insets of 8 gives 34 by 34,
    // while 40 by 18 content gives 56 by 56.
    if (m_shape == Shape::circle) {
        const int side = std::max(size.width(), size.height());
        size = QSize(side, side);
    }
    return size;
}

QSize OverlayButton::minimumSizeHint() const
{
    return sizeHint();
}

void OverlayButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void OverlayButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isEnabled();
    const QRectF bounds = QRectF(rect());
    if (m_shape != Shape::bare) {
        const double radius = std::min(bounds.width(), bounds.height()) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(active ? m_look.face : m_look.faceDisabled)));
        painter.drawRoundedRect(bounds, radius, radius);
    }
    if (KeyboardFocusMark::isShownOn(*this)) {
        paintKeyboardRingOverPicture(painter, bounds, std::min(bounds.width(), bounds.height()) / 2, palette());
    }
    const QColor ink = QColor::fromRgbF(1, 1, 1, static_cast<float>(active ? m_look.symbol : m_look.symbolDisabled));
    // The content keeps its set size and is centred, so a button laid out larger than its hint
    // doesn't stretch the symbol.
    QRectF content(QPointF(0, 0), QSizeF(m_content));
    content.moveCenter(bounds.center());
    // Busy wins over text, and text over the symbol.
    if (m_busy) {
        SpinnerPainting::paint(painter, content.adjusted(2, 2, -2, -2), ink, m_step);
    } else if (!text().isEmpty()) {
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(content, Qt::AlignCenter, text());
    } else {
        Symbols::paint(painter, m_symbol, content, ink);
    }
}

} // namespace korvane
