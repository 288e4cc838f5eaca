#pragma once

class QAction;
class QWidget;

namespace korvane {

/// What a screen reader hears of the parts Qt's own interfaces read wrong: a link's title as written,
/// a badge that takes no input as text rather than a button, a menu button whose Show Menu opens its
/// menu, a window made of a plain widget as a window, and decoration not at all. Main thread.
namespace AccessibleParts {

/// Registers the interfaces with Qt once; every function here does it first, and so does each window
/// made of a plain widget, which they read as a window.
void install();

/// Leaves a part that only decorates (a symbol beside a named field, a separating dot, a chevron, a
/// colour key) out of what a screen reader reads: it shows as invisible, with no name and no action.
void markDecorative(QWidget& widget);

/// The same for the buttons that show an action, such as a field's leading symbol; the field itself stays read.
void markDecorative(const QAction& action);

bool isDecorative(const QWidget& widget);

} // namespace AccessibleParts

} // namespace korvane
