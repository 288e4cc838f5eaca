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

/// One of the texts below as the interface shows it.
inline QString text(const char* source)
{
    return QCoreApplication::translate("DesktopTexts", source);
}

/// The Option key.
inline constexpr const char* kAlternateModifier = QT_TRANSLATE_NOOP("DesktopTexts", "Alt+");

/// The file manager stands in for the platform's own, in menus and messages.
inline constexpr const char* kFileManager = QT_TRANSLATE_NOOP("DesktopTexts", "the file manager");
inline constexpr const char* kShowInFileManager = QT_TRANSLATE_NOOP("DesktopTexts", "Show in File Manager");

/// Where notifications are allowed again.
inline constexpr const char* kNotificationSettings =
    QT_TRANSLATE_NOOP("DesktopTexts", "the desktop's notification settings");

/// The Dock is the taskbar; its icon is the taskbar entry, and hiding it is the tray-only mode.
inline constexpr const char* kTaskbar = QT_TRANSLATE_NOOP("DesktopTexts", "the taskbar");

/// The menu-bar extra is the tray icon; its menu's commands.
inline constexpr const char* kTrayOpen = QT_TRANSLATE_NOOP("DesktopTexts", "Open Korvane");
inline constexpr const char* kTraySettings = QT_TRANSLATE_NOOP("DesktopTexts", "Settings…");
inline constexpr const char* kTrayQuit = QT_TRANSLATE_NOOP("DesktopTexts", "Quit Korvane");

/// The application menu's commands, which live in the File menu here.
inline constexpr const char* kSettingsCommand = QT_TRANSLATE_NOOP("DesktopTexts", "Settings…");
inline constexpr const char* kQuitCommand = QT_TRANSLATE_NOOP("DesktopTexts", "Quit Korvane");

} // namespace korvane::DesktopTexts
