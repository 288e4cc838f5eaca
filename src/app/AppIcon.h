#pragma once

#include <QIcon>

namespace korvane::AppIcon {

/// A star in a circle, the application's tray symbol, drawn at the sizes a tray and a window ask for.
QIcon make();

} // namespace korvane::AppIcon
