#pragma once

class QFrame;
class QWidget;

namespace korvane {

/// A thin horizontal line in the palette's separator colour, between blocks of a card or popover.
QFrame* makeDivider(QWidget* parent);

} // namespace korvane
