#pragma once

#include <QRect>

class QAbstractItemModel;
class QEvent;
class QModelIndex;

/// The keyboard and mouse of a painted check in a delegate: a left click inside `hit`, or Space,
/// flips the index's check state in the model. Returns true when it flipped.
namespace korvane::CheckToggle {

bool handle(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& hit);

} // namespace korvane::CheckToggle
