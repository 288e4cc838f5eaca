#pragma once

#include <QRect>

class QAbstractItemModel;
class QAbstractItemView;
class QEvent;
class QModelIndex;

/// The keyboard and mouse of a painted check in a delegate: a left click inside `hit`, or Space,
/// flips the index's check state in the model. Returns true when it flipped.
namespace korvane::CheckToggle {

bool handle(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& hit);

/// A screen reader's Toggle on a row of `view` flips the row's check, as Space does, and makes the row
/// current. (Qt's rows offer Toggle as selecting or unselecting the row, leaving the current row where it
/// was; the mouse and the keys move both.)
void followAccessibleToggle(QAbstractItemView& view);

} // namespace korvane::CheckToggle
