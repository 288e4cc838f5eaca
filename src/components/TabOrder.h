#pragma once

class QWidget;

namespace korvane {

/// Sets the keyboard's order through the controls that `container`'s layouts place (its own and those
/// of the widgets they hold) to the order they are laid out in. A widget made later goes to the end
/// of its window's chain, wherever it is drawn: a bar whose controls are made in another order than
/// they stand, or made again while it shows (a row of filter chips), calls this once they stand.
void followLayoutOrder(QWidget& container);

/// Keeps `container`'s controls in the order they are laid out while it lives, for a screen whose
/// parts are made and made again as what they show arrives: the order is set again when the
/// container is shown and before each Tab taken inside it.
void keepLayoutOrder(QWidget& container);

/// Whether keepLayoutOrder() was called for `container`.
bool keepsLayoutOrder(const QWidget& container);

} // namespace korvane
