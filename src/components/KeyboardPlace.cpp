#include "components/KeyboardPlace.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace korvane {

namespace {

// The control lost the focus because it went out of use itself: its parent still shows and acts.
bool wentOutOfUse(const QWidget& control)
{
    const QWidget* parent = control.parentWidget();
    return !control.isWindow() && parent != nullptr && parent->isVisible() && parent->isEnabled() &&
           (!control.isEnabled() || !control.isVisible());
}

} // namespace

void KeyboardPlace::install()
{
    static KeyboardPlace* installed = nullptr;
    if (installed == nullptr) {
        installed = new KeyboardPlace(qApp);
        connect(qApp, &QApplication::focusChanged, installed, &KeyboardPlace::follow);
    }
}

void KeyboardPlace::follow(QWidget* old, QWidget* now)
{
    // The user moved the keyboard on in the window: it no longer waits. (When the window loses the
    // keyboard for a while, to nowhere or to another window, it comes back to the window.)
    if (m_holder != nullptr && old == m_holder && now != nullptr && now != m_waiting &&
        now->window() == m_holder->window()) {
        stopWaiting();
        return;
    }
    if (old != nullptr && old != m_holder && wentOutOfUse(*old) && (now == nullptr || now->window() == old->window())) {
        wait(*old);
    }
}

void KeyboardPlace::wait(QWidget& control)
{
    stopWaiting();
    m_waiting = &control;
    // Not the parent: a group box, say, hands the focus on to its first control.
    m_holder = control.window();
    control.installEventFilter(this);
    m_holder->setFocus(Qt::OtherFocusReason);
}

void KeyboardPlace::stopWaiting()
{
    if (m_waiting != nullptr) {
        m_waiting->removeEventFilter(this);
    }
    m_waiting = nullptr;
    m_holder = nullptr;
}

bool KeyboardPlace::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == m_waiting && (type == QEvent::EnabledChange || type == QEvent::Show) && m_waiting->isEnabled() &&
        m_waiting->isVisible()) {
        QWidget* control = m_waiting;
        const bool held = m_holder != nullptr && m_holder->focusWidget() == m_holder;
        stopWaiting();
        if (held) {
            control->setFocus(Qt::OtherFocusReason);
        }
    }
    return false;
}

} // namespace korvane
