#include "components/ControlKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace korvane {

namespace {

bool isReturn(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

// A dialog's own rule holds in it and in every window it opens over.
bool insideDialog(const QWidget& control)
{
    for (const QWidget* window = control.window(); window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
        if (qobject_cast<const QDialog*>(window) != nullptr) {
            return true;
        }
    }
    return false;
}

// The drop-down whose list is open, the topmost popup.
QComboBox* openDropDown()
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr ? qobject_cast<QComboBox*>(popup->parentWidget()) : nullptr;
}

} // namespace

void ControlKeys::install()
{
    static ControlKeys* installed = nullptr;
    if (installed == nullptr) {
        installed = new ControlKeys(qApp);
        qApp->installEventFilter(installed);
    }
}

bool ControlKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        if (QComboBox* open = openDropDown();
            open != nullptr && static_cast<const QKeyEvent&>(*event).matches(QKeySequence::Cancel)) {
            // Before any shortcut of the window (its Close) can take the key.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                open->hidePopup();
            }
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget()) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr ||
        (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QToolButton*>(button) == nullptr)) {
        return false;
    }
    if (!isReturn(static_cast<const QKeyEvent&>(*event)) || !button->isEnabled() || insideDialog(*button)) {
        return false;
    }
    button->click();
    return true;
}

} // namespace korvane
