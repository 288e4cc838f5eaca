#pragma once

#include <limits>
#include <span>
#include <string_view>

/// Every key of the user-defaults file, with the value a missing key stands for. The command line and
/// the window application read and write the same file through these names.
namespace korvane::SettingsKeys {

/// A key and the value it has while the file has none. Texts are `const char*`; where a missing key
/// means "none" or "never", the fallback is an empty text or a sentinel that says so.
template <class T>
struct Setting
{
    const char* key;
    T fallback;
};

/// The storefront code. Empty, like any code that fails the check, is the user's region, which only
/// readStorefrontCountry() (platform/StorefrontSetting.h) works out.
inline constexpr Setting<const char*> storefrontCountry{"storefrontCountry", ""};
/// A platform's raw value; a missing or unknown one is the Mac.
inline constexpr Setting<const char*> selectedPlatform{"selectedPlatform", "mac"};
/// The apps picked for comparison, as a JSON array text; empty is none.
inline constexpr Setting<const char*> compareSelection{"compareSelection", ""};

// How lists and pages are laid out: raw values, where an unknown one is the fallback's case too.
inline constexpr Setting<const char*> resultsLayout{"resultsLayout", "grid"};
/// Ids of the hidden suggested searches, joined by "," in ascending order.
inline constexpr Setting<const char*> hiddenSearchPresets{"hiddenSearchPresets", ""};
/// Whether apps released lately carry the "NEW" capsule, and how many months count as lately.
inline constexpr Setting<bool> showNewBadge{"showNewBadge", true};
inline constexpr Setting<long long> newAppMonths{"newAppMonths", 3};
inline constexpr Setting<bool> showRankChanges{"showRankChanges", true};
/// The deals' platform and order, raw values. An empty order is none chosen yet: the deals sort newest
/// first and the menu names no order.
inline constexpr Setting<const char*> dealPlatform{"dealPlatform", "all"};
inline constexpr Setting<const char*> dealSort{"dealSort", ""};
/// The detail page's sections as a DetailLayout text; empty is the default layout.
inline constexpr Setting<const char*> detailSectionLayout{"detailSectionLayout", ""};
/// Whether the header and the reports show how actively the app is maintained.
inline constexpr Setting<bool> showMaintenanceRating{"showMaintenanceRating", true};

// Months without an update after which an app counts as slowing, stale and abandoned; missing is the
// built-in threshold (MaintenanceThresholds); the command line reads 0 or below as that too, the
// window keeps a stored value in order within 1…120 months.
inline constexpr Setting<long long> maintenanceSlowingAfterMonths{"maintenanceSlowingAfterMonths", 6};
inline constexpr Setting<long long> maintenanceStaleAfterMonths{"maintenanceStaleAfterMonths", 12};
inline constexpr Setting<long long> maintenanceAbandonedAfterMonths{"maintenanceAbandonedAfterMonths", 24};
/// The settings window's tab: "general", "alerts", "appDetails" or "commandLine".
inline constexpr Setting<const char*> settingsTab{"settingsTab", "general"};
/// Whether the application starts with the desktop session (an autostart entry).
inline constexpr Setting<bool> launchAtLogin{"launchAtLogin", false};

// The first start and the release notes.
inline constexpr Setting<bool> hasOnboarded{"hasOnboarded", false};
/// The release-notes version last dismissed; empty is none.
inline constexpr Setting<const char*> lastSeenWhatsNewVersion{"lastSeenWhatsNewVersion", ""};

// The tray icon and the tray-only mode.
inline constexpr Setting<bool> showMenuBarExtra{"showMenuBarExtra", true};
inline constexpr Setting<bool> hideDockIcon{"hideDockIcon", false};

/// Hours between two checks of the watchlist; below 1 or missing is the default.
inline constexpr Setting<long long> priceCheckIntervalHours{"priceCheckIntervalHours", 4};
/// The longest interval a stored value counts as: a week.
inline constexpr long long priceCheckIntervalMaxHours = 168;

// The updater.
inline constexpr Setting<bool> automaticallyChecksForUpdates{"automaticallyChecksForUpdates", true};
/// Seconds since 2001 of the last update check; NaN, like any value that is not finite, is never.
inline constexpr Setting<double> lastUpdateCheckDate{"lastUpdateCheckDate", std::numeric_limits<double>::quiet_NaN()};

/// My Apps' scanned folder, a stored path; empty is the default folder.
inline constexpr Setting<const char*> applicationsFolderBookmark{"applicationsFolderBookmark", ""};
/// My Apps' last check for updates, ISO 8601; empty, like any text that is no date, is never.
inline constexpr Setting<const char*> myAppsLastUpdateCheck{"myAppsLastUpdateCheck", ""};
/// How the My Apps list is split into sections: a grouping's raw value; an unknown one is none too.
inline constexpr Setting<const char*> myAppsGrouping{"myAppsGrouping", "none"};

// The price seed: the storefronts of the published files (a JSON array of codes; missing is none),
// and per storefront (the code appended to the prefix) the last check of the published files and
// their stamp, ISO 8601, where a missing key is never; the bundled seed's stamp (ISO 8601 or
// "unknown"; empty is never imported).
inline constexpr Setting<std::span<const char* const>> priceSeedPublishedStorefronts{"priceSeedPublishedStorefronts",
                                                                                     {}};
inline constexpr std::string_view priceSeedLastWebCheckPrefix = "priceSeedLastWebCheck.";
inline constexpr std::string_view priceSeedRemoteStampPrefix = "priceSeedRemoteStamp.";
inline constexpr Setting<const char*> priceSeedImportedStamp{"priceSeedImportedStamp", ""};

} // namespace korvane::SettingsKeys
