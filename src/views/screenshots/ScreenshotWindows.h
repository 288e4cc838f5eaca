#pragma once

#include "views/screenshots/ScreenshotSelection.h"

class QWidget;

namespace korvane {

class ImageLoader;
class ScreenshotViewer;

/// The "Screenshots" windows: one per selection. Opening a selection that already has a window
/// brings that window forward; each new one starts at its selection's screenshot. Main thread.
namespace ScreenshotWindows {

/// The window of the selection, shown and active; a new window loads through `loader` and opens on
/// the screen of `opener`'s window (of the main window when none is given or shown), over it.
ScreenshotViewer* open(const ScreenshotSelection& selection, ImageLoader& loader, const QWidget* opener = nullptr);

/// The open window of the selection, or null.
ScreenshotViewer* find(const ScreenshotSelection& selection);

} // namespace ScreenshotWindows

} // namespace korvane
