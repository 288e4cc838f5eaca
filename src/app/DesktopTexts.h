#pragma once

#include <QString>

/// The texts that name a facility of the platform the system was first made for, as they read on
/// the Linux desktop that stands in for it. They are kept here, together, so that they are easy to
/// review; everything else uses the system's texts as they stand.
namespace korvane::DesktopTexts {

/// The Command key of shortcuts is Ctrl here; this is how a shortcut key is written.
inline QString shortcut(const QString& key)
{
    return QStringLiteral("Ctrl+") + key;
}

/// The Option key.
inline const QString kAlternateModifier = QStringLiteral("Alt+");

/// The file manager stands in for the platform's own, in menus and messages.
inline const QString kFileManager = QStringLiteral("the file manager");
inline const QString kShowInFileManager = QStringLiteral("Show in File Manager");

/// Where notifications are allowed again.
inline const QString kNotificationSettings = QStringLiteral("the desktop's notification settings");

/// The Dock is the taskbar; its icon is the taskbar entry, and hiding it is the tray-only mode.
inline const QString kTaskbar = QStringLiteral("the taskbar");

/// The menu-bar extra is the tray icon; its menu's commands.
inline const QString kTrayOpen = QStringLiteral("Open Korvane");
inline const QString kTraySettings = QStringLiteral("Settings…");
inline const QString kTrayQuit = QStringLiteral("Quit Korvane");

/// The application menu's commands, which live in the File menu here.
inline const QString kSettingsCommand = QStringLiteral("Settings…");
inline const QString kQuitCommand = QStringLiteral("Quit Korvane");

} // namespace korvane::DesktopTexts
