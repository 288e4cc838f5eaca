#pragma once

class QMessageBox;
class QString;

/// A message box sizes itself to its text and leaves only a little room for its title, which the
/// desktop's title bar then cuts ("Sc…e"). The alert asks for its title bar's width before it sizes
/// and places itself, so that it is centred over its window at the width it keeps.
namespace korvane::AlertTitleRoom {

/// From now on, each time `alert` is shown it is at least as wide as its title bar needs.
void keep(QMessageBox& alert);

/// The title as the desktop shows it: the application's name after the window's own title.
QString shownTitle(const QMessageBox& alert);

/// The width the alert's title bar takes: its shown title beside the bar's icon and buttons; never
/// more than the screen gives.
int titleBarWidth(const QMessageBox& alert);

} // namespace korvane::AlertTitleRoom
