#pragma once

#include <QKeySequence>

namespace korvane {

/// The shortcuts that desktops commonly take for themselves (Ctrl+Alt+T opens a terminal, Ctrl+Alt
/// with a digit or an arrow switches workspaces on many of them), in one place so that they are easy
/// to change. Where the desktop takes one first, the menu item still works from the menu.
namespace DesktopShortcuts {

/// Open in New Window: Ctrl+Alt+O.
inline QKeySequence openInNewWindow()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O);
}

/// Open in New Tab: Ctrl+Alt+T, which many desktops take for a terminal.
inline QKeySequence openInNewTab()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T);
}

/// The recent app at `position` (0 to 9) of the History menu: Ctrl+Alt+1 … Ctrl+Alt+9, then Ctrl+Alt+0.
inline QKeySequence historyEntry(int position)
{
    static constexpr Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                         Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    return position >= 0 && position < 10 ? QKeySequence(Qt::CTRL | Qt::ALT | digits[position]) : QKeySequence();
}

} // namespace DesktopShortcuts

} // namespace korvane
