#pragma once

#include <QObject>

namespace korvane {

/// Keys on the control that has the keyboard, as every desktop takes them.
///
/// Return and Enter press the push or tool button that has the keyboard, as Space does, in every
/// window. Qt does so only in a dialog, where a focused push button is its default; a dialog keeps
/// that rule (Return on any other control does the dialog's default action).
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
