#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace korvane::test {

// The keyboard's walk through a window: where Tab stops, what each stop shows while the keyboard is
// on it, and whether the stops follow the order they are drawn in.

/// One stop of the Tab chain: the control, where it stands in its window's layout, and how it looked while
/// the keyboard was on it and once the keyboard had moved on.
struct TabStop
{
    QPointer<QWidget> control;
    QRect place;
    QImage withKeyboard;
    QImage afterwards;
};

/// A control's name in a failure: its object name, or its class and the text or name it shows.
QString controlName(const QWidget& control);

/// Presses Tab, as a user does, from the first control of `area` that takes the keyboard round the
/// window's chain once (at most `presses` times): the stops met inside `area`, in order. Each stop
/// was pictured (the current item of a list or tab bar, else the control) as Tab reached it and again
/// after the next Tab. The window must be active.
std::vector<TabStop> walkTabChain(QWidget& area, int presses = 120);

/// The stops whose picture with the keyboard differs from the one without by less than a mark of
/// 3:1 along the stop's width, each with what it shows.
QStringList faintStops(const std::vector<TabStop>& stops);

/// The steps of the walk that go back against the order the stops are drawn in: up to a line above,
/// or left along the same line.
QStringList stepsAgainstDrawnOrder(const std::vector<TabStop>& stops);

/// Pixels of `control` (or the current item of a list or tab bar) that differ by 3:1 or more
/// between the two pictures, and the most any pixel differs.
struct MarkMeasure
{
    int marked = 0;
    double strongest = 1;
};

MarkMeasure markBetween(const QImage& one, const QImage& other);

/// One round of Tab, or of Shift+Tab, through a window or a popup from where the keyboard is.
struct TabRound
{
    /// The stops met inside the area, in the order met, each pictured as for `walkTabChain`.
    std::vector<TabStop> stops;
    /// The keyboard came back to the stop it started from.
    bool cameBack = false;
    /// Where the round went wrong, if it did: the keyboard lost, caught in a loop that leaves out its
    /// start, or out of the area.
    QStringList faults;
    /// The stops not wholly shown while the keyboard was on them.
    QStringList offScreen;
};

/// Presses Tab (Shift+Tab when `backwards`) from the control of `area` that has the keyboard, else
/// from its first stop, until the keyboard comes back there (at most `presses` times).
TabRound walkTabRound(QWidget& area, bool backwards, int presses = 200);

/// The controls that `area` draws and that take Tab: shown, enabled, of its window, with room to
/// show; a control that hands the keyboard on counts as the one it hands it to.
std::vector<QWidget*> drawnControls(QWidget& area);

/// The controls of `drawn` that no stop of `stops` is, each with what it shows.
QStringList controlsLeftOut(const std::vector<QWidget*>& drawn, const std::vector<TabStop>& stops);

/// What shows of the keyboard on a control: the current item of a list or tab bar, or the control
/// with the frame around it that hands it the keyboard (a search field's box).
QImage focusArea(QWidget& control);

/// Empty when `control` shows in every scroll area that holds it (whole, or filling the area's view
/// where it is taller or wider); else which area hides it and how far.
QString hiddenInScrollArea(const QWidget& control);

} // namespace korvane::test
