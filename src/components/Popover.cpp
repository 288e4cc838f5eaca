#include "components/Popover.h"

#include <QScreen>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kArrowGap = 4;

} // namespace

Popover::Popover(QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_anchor(anchor)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Popover::setContent(QWidget* content)
{
    if (m_content) {
        m_content->deleteLater();
        layout()->removeWidget(m_content);
    }
    m_content = content;
    if (content) {
        layout()->addWidget(content);
    }
}

QPoint Popover::positionFor(const QSize& size) const
{
    if (!m_anchor) {
        return pos();
    }
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint origin(anchorRect.center().x() - size.width() / 2, anchorRect.bottom() + 1 + kArrowGap);
    const QScreen* screen = m_anchor->screen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        origin.setX(
            std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - size.width())));
        // Not enough room below: open above the anchor instead.
        if (origin.y() + size.height() > available.bottom() && anchorRect.top() - size.height() >= available.top()) {
            origin.setY(anchorRect.top() - kArrowGap - size.height());
        }
    }
    return origin;
}

void Popover::showBelowAnchor()
{
    ensurePolished();
    layout()->activate();
    adjustSize();
    move(positionFor(size()));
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
