#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace korvane::test {

/// One run of glyphs a widget drew: its text, where it lies and how much of it the clip of the
/// moment let through, in the widget's own (device-independent) coordinates.
struct DrawnRun
{
    QString text;
    /// The run's advance box: from its pen position to its end, ascent to descent.
    QRectF box;
    /// The part of the box's width left inside the clip, on the line through the box's middle.
    double shownLeft = 0;
    double shownRight = 0;

    /// Nothing of the run was clipped away at either end.
    bool isWhole() const;
};

/// Every run of text `widget` and its children draw, in drawing order, as they draw it on the screen
/// (at its device pixel ratio, with the fonts of its resolution): what a user reads, clip and all.
QList<DrawnRun> drawnRuns(QWidget& widget);

/// The texts drawn inside `area`, one per drawing: the runs on one baseline that follow each other
/// without a gap are one text (a text the layout split into runs); the others stand apart.
struct DrawnLine
{
    QString text;
    QRectF box;
    /// Its runs, all whole.
    bool isWhole = true;
};

QList<DrawnLine> drawnLines(const QList<DrawnRun>& runs, const QRectF& area);

} // namespace korvane::test
