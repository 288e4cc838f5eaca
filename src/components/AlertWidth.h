#pragma once

class QMessageBox;
class QString;

/// An alert is at least as wide as its title bar needs: a message box sizes itself to its text and
/// allows only a little for its title, which the desktop then cuts.
namespace korvane::AlertWidth {

/// Keeps the alert wide enough for its title whenever it sizes itself (as it does when shown).
void fitTitle(QMessageBox& alert);

/// The width the alert's title bar takes: its title as the desktop shows it, with the application's
/// name after it, beside the bar's icon and buttons; never more than the screen gives.
int titleBarWidth(const QMessageBox& alert);

} // namespace korvane::AlertWidth
