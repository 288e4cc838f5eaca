#pragma once

#include <QObject>
#include <QPointer>
#include <initializer_list>

class QWidget;

namespace korvane {

/// Keeps the keyboard's place in use and on screen.
///
/// A control that goes out of use for a while keeps the keyboard: a button disabled while the work it
/// started runs, hidden and shown again, deleted, or taken away with the part of the window that holds
/// it and made anew there (a busy line rebuilt as its work goes on). Qt hands the focus on to the next
/// control, where a second Space or Return would act on something the user never chose, or to nothing.
/// Here a disabled control's window holds the keyboard, acting on no key of its own; a control that
/// hid or went away inside a screen hands it to the screen's first control meanwhile (to the control
/// before the screen, where the screen has none left). Either way it goes back to the control as soon
/// as it can take it again, or to the first control that comes into use where it stood (inside a part
/// of the screen, not the screen itself), unless the user moved the keyboard meanwhile. Tab and
/// Shift+Tab on the waiting window go on from where the control stood. The page round it stays where it
/// was scrolled to. No control that takes something away is handed the keyboard (neverHandTo()).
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

    /// A screen's own part of its window (a page of the main window, a sheet's content): where the
    /// keyboard's control hides or goes away inside it and nothing named takes the keyboard, its first
    /// control does, rather than nothing.
    static void makeScreen(QWidget& screen);

    /// A control whose press takes something away or changes what a list holds (remove, delete, clear,
    /// take off the watchlist): the keyboard comes to it only when the user moves it there, never as
    /// an heir, a replacement, a screen's first control or the next control when another goes.
    static void neverHandTo(QWidget& control);

    /// Whether the keyboard is in `area`: on it or one of its controls, or waiting on the window for one
    /// of them.
    static bool isIn(const QWidget& area);

    /// Hands the keyboard to the first of `heirs` that holds a control in use (the heir itself where it
    /// takes Tab, else its first control in the window's chain). Where none does, it goes to the first
    /// control of the first heir's screen meanwhile (else it waits on the window), and on to the first
    /// heir's first control that comes into use, unless the user moves the keyboard meanwhile; while it
    /// waits on the window, Tab and Shift+Tab go on from where the first heir stands.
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
    void leave(QWidget& old, QWidget* now);
    bool landMeanwhile(QWidget& place);
    void landAgain();
    bool held() const;
    /// Whether the keyboard waits on the control before its screen, the screen having had none.
    bool landedBesideScreen() const;
    bool takesReplacement(const QWidget& widget) const;
    void stopWaiting();
    void handBack(QWidget& control);
    bool goOn(bool forward);

    QPointer<QWidget> m_waiting;
    QPointer<QWidget> m_place;
    QPointer<QWidget> m_holder;
    // Whether a control that comes into use in the place is one made anew where the waiting one stood.
    bool m_placeTakesReplacement = false;
    // The controls before and after the waiting one in its window's Tab chain when it went out of use.
    QPointer<QWidget> m_after;
    QPointer<QWidget> m_before;
    // The screen's control the keyboard was handed meanwhile, while it waits for the control.
    QPointer<QWidget> m_landed;
    // Took the focus from the keyboard; scrolled into view once the focus has settled.
    QPointer<QWidget> m_revealing;
};

} // namespace korvane
