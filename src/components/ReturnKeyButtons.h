#pragma once

#include <QObject>

namespace korvane {

/// Return and Enter press the push or tool button that has the keyboard, as Space does, in every
/// window. Qt does so only in a dialog, where a focused push button is its default; a dialog keeps
/// that rule (Return on any other control does the dialog's default action). Main thread.
class ReturnKeyButtons : public QObject
{
    Q_OBJECT

public:
    /// Watches the application's key presses, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace korvane
