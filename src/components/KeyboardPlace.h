#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

/// Keeps the keyboard on a control that goes out of use for a while: a button disabled while the
/// work it started runs, or hidden and shown again. Qt hands the focus on to the next control, where
/// a second Space would act on something the user never chose; here the focus waits on the control's
/// window, which acts on no key, and goes back to the control as soon as it can take it again, unless
/// the user moved the keyboard meanwhile. Main thread.
class KeyboardPlace : public QObject
{
    Q_OBJECT

public:
    /// Follows the focus of the whole application, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    void follow(QWidget* old, QWidget* now);
    void wait(QWidget& control);
    void stopWaiting();

    QPointer<QWidget> m_waiting;
    QPointer<QWidget> m_holder;
};

} // namespace korvane
