#include "components/ControlKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace korvane {

namespace {

bool isReturn(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

// Every button but a check box or a radio button: a choice in a form, where Return is the form's
// (a dialog's default button), as Qt has it.
QAbstractButton* pressedByReturn(QObject* focused)
{
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (button == nullptr || qobject_cast<QCheckBox*>(button) != nullptr ||
        qobject_cast<QRadioButton*>(button) != nullptr) {
        return nullptr;
    }
    return button;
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
    QAbstractButton* button = pressedByReturn(watched);
    if (button == nullptr || !isReturn(static_cast<const QKeyEvent&>(*event)) || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

} // namespace korvane
