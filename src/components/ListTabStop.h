#pragma once

class QAbstractItemView;

namespace korvane {

/// Lets `view` take Tab only while its model holds rows: an empty list shows nothing for the keyboard
/// to stop on. Follows every later change of the view's model's rows; the view keeps its model.
void takeTabOnlyWithRows(QAbstractItemView& view);

} // namespace korvane
