#pragma once

#include "views/screenshots/ScreenshotSelection.h"

namespace korvane {

class ImageLoader;
class ScreenshotViewer;

/// The "Screenshots" windows: one per selection. Opening a selection that already has a window
/// brings that window forward; each new one starts at its selection's screenshot. Main thread.
namespace ScreenshotWindows {

/// The window of the selection, shown and active; a new window loads through `loader`.
ScreenshotViewer* open(const ScreenshotSelection& selection, ImageLoader& loader);

/// The open window of the selection, or null.
ScreenshotViewer* find(const ScreenshotSelection& selection);

} // namespace ScreenshotWindows

} // namespace korvane
