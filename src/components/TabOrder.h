#pragma once

class QWidget;

namespace korvane {

/// Sets the keyboard's order through the controls that `container`'s layouts place (its own and those
/// of the widgets they hold) to the order they are laid out in: for a bar whose controls are made in
/// another order than they stand, or made again while it shows (a row of filter chips). A widget
/// made later goes to the end of its window's chain, wherever it is drawn.
void followLayoutOrder(QWidget& container);

} // namespace korvane
