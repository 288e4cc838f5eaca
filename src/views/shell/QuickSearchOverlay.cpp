#include "views/shell/QuickSearchOverlay.h"

#include "views/shell/OverlayContent.h"

#include <QApplication>
#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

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
    // While the palette shows, the page beneath is out of reach: a command that puts the keyboard
    // there (a shortcut's field) hands it back to the palette, so that Return and Escape go to it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && isVisible() && !m_closing && now->window() == window() && now != this &&
            !isAncestorOf(now)) {
            m_palette->setFocus(Qt::PopupFocusReason);
        }
    });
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

QList<QWidget*> QuickSearchOverlay::paletteStops() const
{
    QList<QWidget*> stops;
    for (QWidget* next = m_palette->nextInFocusChain(); next != m_palette; next = next->nextInFocusChain()) {
        if (!m_palette->isAncestorOf(next)) {
            break;
        }
        if (next->isVisible() && next->isEnabled() && next->focusProxy() == nullptr &&
            (next->focusPolicy() & Qt::TabFocus)) {
            stops.append(next);
        }
    }
    return stops;
}

// Tab and Shift+Tab go round the palette's own controls, never to the page beneath it.
bool QuickSearchOverlay::focusNextPrevChild(bool next)
{
    // Hiding, the layer hands the keyboard on to the window's next control.
    if (!isVisible()) {
        return QWidget::focusNextPrevChild(next);
    }
    const QList<QWidget*> stops = paletteStops();
    if (stops.isEmpty()) {
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
    m_returnFocus = nullptr;
}

void QuickSearchOverlay::setVisible(bool visible)
{
    // Before the palette, shown with the layer, takes the keyboard.
    if (visible && !isVisible()) {
        QWidget* focus = window()->focusWidget();
        m_returnFocus = focus != nullptr && focus != this && !isAncestorOf(focus) ? focus : nullptr;
    } else if (!visible && isVisible()) {
        const QScopedValueRollback closing(m_closing, true);
        if (QWidget* before = m_returnFocus.data();
            before != nullptr && before->window() == window() && before->isVisible() && before->isEnabled()) {
            before->setFocus(Qt::PopupFocusReason);
        }
    }
    QWidget::setVisible(visible);
}

} // namespace korvane
