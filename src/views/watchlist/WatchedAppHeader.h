#pragma once

#include "models/WatchedApp.h"

class QHBoxLayout;
class QLabel;
class QString;

namespace korvane {

class ImageLoader;

/// The top of the sheets about one watched app: its icon at `iconSize`, its name, and below it a
/// caption (plain text, secondary), inset 16 on every side. The icon loads through `images`.
QHBoxLayout* watchedAppHeader(const WatchedApp& app, int iconSize, const QString& caption, ImageLoader& images);

} // namespace korvane
