#pragma once

#include <QCoreApplication>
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
inline QString alternateModifier()
{
    return QCoreApplication::translate("DesktopTexts", "Alt+");
}

/// The file manager stands in for the platform's own, in menus and messages.
inline QString fileManager()
{
    return QCoreApplication::translate("DesktopTexts", "the file manager");
}

inline QString showInFileManager()
{
    return QCoreApplication::translate("DesktopTexts", "Show in File Manager");
}

/// Where notifications are allowed again.
inline QString notificationSettings()
{
    return QCoreApplication::translate("DesktopTexts", "the desktop's notification settings");
}

/// The Dock is the taskbar; its icon is the taskbar entry, and hiding it is the tray-only mode.
inline QString taskbar()
{
    return QCoreApplication::translate("DesktopTexts", "the taskbar");
}

/// The menu-bar extra is the tray icon; its menu's commands.
inline QString trayOpen()
{
    return QCoreApplication::translate("DesktopTexts", "Open Korvane");
}

inline QString traySettings()
{
    return QCoreApplication::translate("DesktopTexts", "Settings…");
}

inline QString trayQuit()
{
    return QCoreApplication::translate("DesktopTexts", "Quit Korvane");
}

/// The application menu's commands, which live in the File menu here.
inline QString settingsCommand()
{
    return QCoreApplication::translate("DesktopTexts", "Settings…");
}

inline QString quitCommand()
{
    return QCoreApplication::translate("DesktopTexts", "Quit Korvane");
}

} // namespace korvane::DesktopTexts
