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
inline constexpr const char* kRevealInFileManager = QT_TRANSLATE_NOOP("DesktopTexts", "Reveal in File Manager");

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

/// The settings of the tray icon and the taskbar entry (the menu-bar extra and the Dock icon).
inline constexpr const char* kShowTrayIcon = QT_TRANSLATE_NOOP("DesktopTexts", "Show icon in the tray");
inline constexpr const char* kHideTaskbarIcon = QT_TRANSLATE_NOOP("DesktopTexts", "Hide icon in taskbar");
inline constexpr const char* kTaskbarHiddenCaption = QT_TRANSLATE_NOOP(
    "DesktopTexts", "The taskbar icon is hidden — Korvane runs from the tray. Reopen its window from the tray icon.");
inline constexpr const char* kTaskbarShownCaption =
    QT_TRANSLATE_NOOP("DesktopTexts", "Turn this on to hide the taskbar icon and run Korvane from the tray only.");
/// Shown instead of the offer to hide the taskbar icon on a desktop without a tray, where the tray
/// icon could not be the way back to a window.
inline constexpr const char* kTrayNeededCaption = QT_TRANSLATE_NOOP(
    "DesktopTexts", "This desktop shows no tray icons, so the taskbar icon stays — it is the way back to Korvane.");
inline constexpr const char* kLoginItemCaption = QT_TRANSLATE_NOOP(
    "DesktopTexts", "Adds Korvane to the applications your desktop starts at login. Price checks only run while the "
                    "app is open, so this is what keeps alerts arriving without you launching it. Pair it with "
                    "“Hide icon in taskbar” to have it sit quietly in the tray.");
/// A permission request that no notification service answered: there is no system that could have
/// recorded a decision.
inline constexpr const char* kNoNotificationService =
    QT_TRANSLATE_NOOP("DesktopTexts", "No notification service answered, so Korvane can't show notifications on this "
                                      "desktop.");
inline constexpr const char* kNotificationsOffWarning =
    QT_TRANSLATE_NOOP("DesktopTexts", "Notifications are turned off. Enable them in the desktop's notification "
                                      "settings to receive price alerts.");
inline constexpr const char* kNotificationsOffOnboarding =
    QT_TRANSLATE_NOOP("DesktopTexts", "You can turn them on later in the desktop's notification settings. Alerts are "
                                      "still recorded in the Alerts section.");
/// The computer Korvane runs on, where the texts of My Apps and its onboarding step name the machine.
inline constexpr const char* kOnThisComputer = QT_TRANSLATE_NOOP("DesktopTexts", "On this computer");
inline constexpr const char* kInstalledFilterHelp =
    QT_TRANSLATE_NOOP("DesktopTexts", "Filter by whether the app is on this computer");
inline constexpr const char* kScanFolderHelp =
    QT_TRANSLATE_NOOP("DesktopTexts", "Find apps installed on this computer and match them to the App Store");
inline constexpr const char* kInstalledVersionFeature =
    QT_TRANSLATE_NOOP("DesktopTexts", "Compares the version on this computer with the one on the store.");
inline constexpr const char* kScanPrivacyNote = QT_TRANSLATE_NOOP(
    "DesktopTexts", "The scan reads app names and bundle identifiers from your Applications folder and asks the App "
                    "Store about them. Nothing else leaves this computer, and you can do this later from My Apps.");
inline constexpr const char* kInstalledCount = QT_TRANSLATE_NOOP("DesktopTexts", "%1 on this computer");
inline constexpr const char* kOfflineScanFailure =
    QT_TRANSLATE_NOOP("DesktopTexts", "No internet connection. Korvane found %1 apps on this computer but needs the "
                                      "network to match them to the App Store.");
inline constexpr const char* kOfflineScanFailureOfOne =
    QT_TRANSLATE_NOOP("DesktopTexts", "No internet connection. Korvane found 1 app on this computer but needs the "
                                      "network to match it to the App Store.");

/// "9 on this computer", the installed part of My Apps' status line.
inline QString installedCount(qsizetype count)
{
    return text(kInstalledCount).arg(count);
}

/// The scan's failure without a network.
inline QString offlineScanFailure(int scanned)
{
    return scanned == 1 ? text(kOfflineScanFailureOfOne) : text(kOfflineScanFailure).arg(scanned);
}

/// The command-line pane: the file manager and a terminal stand in for the platform's own. The word
/// between backticks is shown as inline code.
inline constexpr const char* kShowAppInFileManager = QT_TRANSLATE_NOOP("DesktopTexts", "Show App in File Manager");
inline constexpr const char* kPasteInTerminal =
    QT_TRANSLATE_NOOP("DesktopTexts", "Paste the copied command in a terminal to put `korvane` on your PATH. It needs "
                                      "your password, because /usr/local/bin belongs to the system. Without it, the "
                                      "full path to the app works just as well.");
/// The shortcut that adds an app to the watchlist.
inline constexpr const char* kWatchlistShortcutNote =
    QT_TRANSLATE_NOOP("DesktopTexts", "No problem — you can add apps to your watchlist any time with Ctrl+D.");

/// The screenshot window's shortcut hints (the zoom-out hint writes a minus sign, its key is the hyphen).
inline constexpr const char* kZoomOutHint = QT_TRANSLATE_NOOP("DesktopTexts", "Zoom out (Ctrl+−)");
inline constexpr const char* kActualSizeHint = QT_TRANSLATE_NOOP("DesktopTexts", "Actual size (Ctrl+0)");
inline constexpr const char* kZoomInHint = QT_TRANSLATE_NOOP("DesktopTexts", "Zoom in (Ctrl++)");
inline constexpr const char* kSaveScreenshotHint = QT_TRANSLATE_NOOP("DesktopTexts", "Save this screenshot (Ctrl+S)");
inline constexpr const char* kSaveAllScreenshotsHint =
    QT_TRANSLATE_NOOP("DesktopTexts", "Save all %1 screenshots (Ctrl+Shift+S)");

inline QString saveAllScreenshotsHint(qsizetype count)
{
    return text(kSaveAllScreenshotsHint).arg(count);
}

} // namespace korvane::DesktopTexts
