#pragma once

#include <QObject>

namespace korvane {

/// Keys on the control that has the keyboard, as every desktop takes them.
///
/// Return and Enter press the button that has the keyboard, as Space does, in every window and of
/// every kind (push and tool buttons, and our own, such as a badge or a screenshot window's control):
/// Qt does so only for a push button in a dialog. A check box or a radio button is a choice in a form:
/// Return there stays the window's (a dialog's default action), and so on any other control.
///
/// Escape in an open drop-down closes the drop-down alone: not the window or popover it is in, which
/// take Escape themselves once it is closed. Main thread.
class ControlKeys : public QObject
{
    Q_OBJECT

public:
    /// Watches the application's keys, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace korvane
