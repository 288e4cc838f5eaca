#pragma once

class QFrame;
class QWidget;

namespace korvane {

/// A thin horizontal line in the palette's mid tone, between a page's bar and its content.
QFrame* makeDivider(QWidget* parent);

} // namespace korvane
