#pragma once

#include <QObject>
#include <QPointer>
#include <initializer_list>

class QWidget;

namespace korvane {

/// Keeps the keyboard's place in use and on screen.
///
/// A control that goes out of use for a while keeps the keyboard: a button disabled while the work it
/// started runs, hidden and shown again, or taken away with the part of the window that holds it and
/// made anew there (a busy line rebuilt as its work goes on). Qt hands the focus on to the next
/// control, where a second Space or Return would act on something the user never chose; here the
/// focus waits on the control's window, which acts on no key of its own, and goes back to the control
/// as soon as it can take it again, or to the first control that comes into use where it stood,
/// unless the user moved the keyboard meanwhile. Tab and Shift+Tab meanwhile go on from where the
/// control stood. The page round it stays where it was scrolled to.
///
/// A control the keyboard moves to (Tab, Shift+Tab, a shortcut, or the keyboard handed back as above)
/// is scrolled into view in every scroll area that holds it. Main thread.
class KeyboardPlace : public QObject
{
    Q_OBJECT

public:
    /// Follows the focus of the whole application, once. Until then isIn() and handTo() leave the
    /// keyboard to Qt's own rules and install nothing themselves.
    static void install();

    /// A control that its own press can leave with nothing more to do (Reset, once everything is as
    /// it was) and that stays out of use until something else changes: when it goes out of use with
    /// the keyboard, the keyboard goes on to the next control of the window's chain rather than
    /// waiting on the window for it.
    static void passOnWhenSpent(QWidget& control);

    /// Whether the keyboard is in `area`: on it or one of its controls, or waiting on the window for one
    /// of them.
    static bool isIn(const QWidget& area);

    /// Hands the keyboard to the first of `heirs` that holds a control in use (the heir itself where it
    /// takes Tab, else its first control in the window's chain). Where none does, the keyboard waits on
    /// the window for the first heir, goes to it or to the first control that comes into use inside it,
    /// unless the user moves the keyboard meanwhile, and Tab and Shift+Tab go on from where it stands.
    static void handTo(std::initializer_list<QWidget*> heirs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    void follow(QWidget* old, QWidget* now);
    /// The follower install() made, or null: asking where the keyboard is installs nothing.
    static KeyboardPlace*& installed();

    void wait(QWidget& control, QWidget& place);
    void waitFor(QWidget& heir);
    void stopWaiting();
    void handBack(QWidget& control);
    bool goOn(bool forward);

    QPointer<QWidget> m_waiting;
    QPointer<QWidget> m_place;
    QPointer<QWidget> m_holder;
    // The controls before and after the waiting one in its window's Tab chain when it went out of use.
    QPointer<QWidget> m_after;
    QPointer<QWidget> m_before;
    // Took the focus from the keyboard; scrolled into view once the focus has settled.
    QPointer<QWidget> m_revealing;
};

} // namespace korvane
