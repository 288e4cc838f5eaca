#include "views/shell/QuickSearchOverlay.h"

#include "views/shell/OverlayContent.h"

#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

QuickSearchOverlay::QuickSearchOverlay(std::function<void()> close, std::function<void(const ITunesApp&)> onSelect,
                                       QWidget& covered, PaletteFactory factory)
    : QWidget(&covered)
    , m_close(std::move(close))
    , m_onSelect(std::move(onSelect))
    , m_factory(std::move(factory))
{
    setObjectName("quickSearchOverlay");
    makePalette();
    covered.installEventFilter(this);
    followCovered();
}

void QuickSearchOverlay::cover(QWidget& covered)
{
    if (parentWidget() == &covered) {
        return;
    }
    parentWidget()->removeEventFilter(this);
    setParent(&covered);
    covered.installEventFilter(this);
    followCovered();
}

void QuickSearchOverlay::makePalette()
{
    m_palette = m_factory(m_close, m_onSelect);
    m_palette->setParent(this);
}

bool QuickSearchOverlay::event(QEvent* event)
{
    // The palette grows and shrinks with its rows.
    if (event->type() == QEvent::LayoutRequest) {
        followCovered();
    }
    return QWidget::event(event);
}

bool QuickSearchOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        followCovered();
    }
    return QWidget::eventFilter(watched, event);
}

void QuickSearchOverlay::followCovered()
{
    setGeometry(parentWidget()->rect());
    const QSize size = m_palette->sizeHint().expandedTo(m_palette->minimumSize());
    m_palette->setGeometry((width() - size.width()) / 2, kPaletteTop, size.width(), size.height());
}

void QuickSearchOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(kBackdropOpacity);
    painter.fillRect(rect(), backdrop);
}

void QuickSearchOverlay::mousePressEvent(QMouseEvent* event)
{
    // A press the palette left unhandled comes here too; only the backdrop closes.
    if (m_palette->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    event->accept();
    m_close();
}

void QuickSearchOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_palette->show();
    followCovered();
    raise();
    m_palette->setFocus(Qt::PopupFocusReason);
}

// The palette closed (the host hid this layer, not the window around it): it goes, with what it was
// searching, and the next showing gets a new one. It is deleted later, as the close may come from
// inside one of its own handlers.
void QuickSearchOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!isHidden()) {
        return;
    }
    m_palette->hide();
    m_palette->deleteLater();
    makePalette();
}

} // namespace korvane
