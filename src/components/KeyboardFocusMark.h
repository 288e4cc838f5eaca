#pragma once

#include <QObject>

class QStyleOption;
class QWidget;

namespace korvane {

/// When a control shows that it has the keyboard, as the desktop's style decides it: from the moment
/// the keyboard moves the focus into a window (Tab, Backtab, a shortcut) or moves the place in a list
/// (arrows, Home, End, Page Up and Down) until the mouse is pressed in that window; never when a
/// window opens. Qt sets the window's mark on the keyboard's moves and
/// never takes it back: this takes it back on a press of the mouse and when the window is shown.
/// Text fields show their frame whenever they have the focus; buttons, check boxes, tabs, segments,
/// links and pickers draw their ring only while the mark is on. Main thread.
class KeyboardFocusMark : public QObject
{
    Q_OBJECT

public:
    /// Watches the application's windows, once; AppStyle::install() calls it.
    static void install();

    /// Whether `widget` has the focus and the keyboard moved it there: where a control that paints
    /// itself draws its ring.
    static bool isShownOn(const QWidget& widget);

    /// The same for a row, tile or control painted with `option`: it has the focus and the keyboard
    /// moved it there (a row clicked with the mouse shows no ring).
    static bool isShownOn(const QStyleOption& option);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    static void show(QWidget& window);
    static void takeBack(QWidget& window);
    static void repaintFocused(QWidget& window);
};

} // namespace korvane
