#pragma once

#include <string_view>

/// Every key of the user-defaults file, with the value a missing key stands for. The command line and
/// the window application read and write the same file through these names.
namespace korvane::SettingsKeys {

/// A key and the value it has while the file has none.
template <class T>
struct Setting
{
    const char* key;
    T fallback;
};

// The storefront and the store's platform. A missing or unusable storefront is the user's region.
inline constexpr const char* storefrontCountry = "storefrontCountry";
/// A platform's raw value; a missing one is the iPhone.
inline constexpr const char* selectedPlatform = "selectedPlatform";
/// The apps picked for comparison, as a JSON array text; missing is none.
inline constexpr const char* compareSelection = "compareSelection";

// How lists and pages are laid out; a missing or unknown value is the type's first case.
inline constexpr const char* resultsLayout = "resultsLayout";
/// Ids of the hidden suggested searches, joined by "," in ascending order.
inline constexpr Setting<std::string_view> hiddenSearchPresets{"hiddenSearchPresets", ""};
/// Whether apps released lately carry the "NEW" capsule, and how many months count as lately.
inline constexpr Setting<bool> showNewBadge{"showNewBadge", true};
inline constexpr Setting<long long> newAppMonths{"newAppMonths", 3};
inline constexpr Setting<bool> showRankChanges{"showRankChanges", true};
inline constexpr const char* dealPlatform = "dealPlatform";
inline constexpr const char* dealSort = "dealSort";
inline constexpr const char* detailSectionLayout = "detailSectionLayout";
/// Whether the header and the reports show how actively the app is maintained.
inline constexpr Setting<bool> showMaintenanceRating{"showMaintenanceRating", true};

// Months without an update after which an app counts as slowing, stale and abandoned; 0 or missing
// is the built-in threshold.
inline constexpr const char* maintenanceSlowingAfterMonths = "maintenanceSlowingAfterMonths";
inline constexpr const char* maintenanceStaleAfterMonths = "maintenanceStaleAfterMonths";
inline constexpr const char* maintenanceAbandonedAfterMonths = "maintenanceAbandonedAfterMonths";
/// The settings window's tab: "general", "alerts", "appDetails" or "commandLine".
inline constexpr Setting<const char*> settingsTab{"settingsTab", "general"};
/// Whether the application starts with the desktop session (an autostart entry).
inline constexpr Setting<bool> launchAtLogin{"launchAtLogin", false};

// The first start and the release notes.
inline constexpr Setting<bool> hasOnboarded{"hasOnboarded", false};
/// The release-notes version last dismissed; missing is none.
inline constexpr const char* lastSeenWhatsNewVersion = "lastSeenWhatsNewVersion";

// The tray icon and the tray-only mode.
inline constexpr Setting<bool> showMenuBarExtra{"showMenuBarExtra", true};
inline constexpr Setting<bool> hideDockIcon{"hideDockIcon", false};

/// Hours between two checks of the watchlist; below 1 or missing is the default.
inline constexpr Setting<long long> priceCheckIntervalHours{"priceCheckIntervalHours", 4};
/// The longest interval a stored value counts as: a week.
inline constexpr long long priceCheckIntervalMaxHours = 168;

// The updater.
inline constexpr Setting<bool> automaticallyChecksForUpdates{"automaticallyChecksForUpdates", true};
/// Seconds since 2001 of the last update check; missing is never.
inline constexpr const char* lastUpdateCheckDate = "lastUpdateCheckDate";

// My Apps: the scanned folder (a stored path; missing is the default folder) and the last check for
// updates (ISO 8601; missing is never).
inline constexpr const char* applicationsFolderBookmark = "applicationsFolderBookmark";
inline constexpr const char* myAppsLastUpdateCheck = "myAppsLastUpdateCheck";
/// How the My Apps list is split into sections: a grouping's raw value; missing or unknown is none.
inline constexpr const char* myAppsGrouping = "myAppsGrouping";

// The price seed: the storefronts of the published files, and per storefront (the code appended
// to the prefix) the last check of the published files and their stamp; the bundled seed's stamp.
inline constexpr const char* priceSeedPublishedStorefronts = "priceSeedPublishedStorefronts";
inline constexpr std::string_view priceSeedLastWebCheckPrefix = "priceSeedLastWebCheck.";
inline constexpr std::string_view priceSeedRemoteStampPrefix = "priceSeedRemoteStamp.";
inline constexpr const char* priceSeedImportedStamp = "priceSeedImportedStamp";

} // namespace korvane::SettingsKeys
