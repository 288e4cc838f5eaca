#pragma once

#include "models/WatchedApp.h"

class QHBoxLayout;
class QLabel;
class QString;

namespace korvane {

/// The top of the sheets about one watched app: its icon at `iconSize`, its name, and below it a
/// caption (plain text, secondary), inset 16 on every side.
QHBoxLayout* watchedAppHeader(const WatchedApp& app, int iconSize, const QString& caption);

} // namespace korvane
