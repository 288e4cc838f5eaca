/*
 * Wraps the stored settings in a QObject, so that changes and failed writes reach the rest of the
 * application as signals. Reads fall back to a value the caller gives. Writes and removals catch
 * the exception of a failed store, pass it to failed() and return false, so callers need no try
 * block. A table of setting keys supplies the wording that goes out with a failure, and tells the
 * user's own choices from what the application notes for itself.
 */
#include "app/AppDefaults.h"

#include <QCoreApplication>
#include <QtDebug>
#include <string_view>
#include <utility>

namespace korvane {

namespace {

// One row of the table that describes a change to a setting. Several keys may share a text, as the
// three update activity thresholds do. A key without a row still works: changeText() then names
// the key itself, and isRemembered() answers false.
struct SettingChange
{
    std::string_view key;
    // The untranslated source text. QT_TRANSLATE_NOOP only marks it for the translation tools;
    // changeText() looks up the translation when asked, so the table can be constexpr and still
    // follow the language in use.
    const char* text;
    /// What Korvane remembers for itself rather than the user's choice.
    bool remembered = false;
};

// Keys that end with an id ("priceSeedLastWebCheck.us") are named by their stem.
constexpr SettingChange kSettingChanges[] = {
    {SettingsKeys::storefrontCountry.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the storefront")},
    {SettingsKeys::selectedPlatform.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the platform")},
    {SettingsKeys::compareSelection.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the Compare list")},
    {SettingsKeys::resultsLayout.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the results layout")},
    {SettingsKeys::hiddenSearchPresets.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the suggested searches")},
    {SettingsKeys::showNewBadge.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Show NEW badge”")},
    {SettingsKeys::newAppMonths.key, QT_TRANSLATE_NOOP("AppDefaults", "Change how long apps are marked as new")},
    {SettingsKeys::showRankChanges.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Show rank changes”")},
    {SettingsKeys::dealPlatform.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the platform of Deals")},
    {SettingsKeys::dealSort.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the order of Deals")},
    {SettingsKeys::detailSectionLayout.key, QT_TRANSLATE_NOOP("AppDefaults", "Change the layout of app pages")},
    {SettingsKeys::showMaintenanceRating.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Show update activity rating”")},
    {SettingsKeys::maintenanceSlowingAfterMonths.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Change the update activity thresholds")},
    {SettingsKeys::maintenanceStaleAfterMonths.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Change the update activity thresholds")},
    {SettingsKeys::maintenanceAbandonedAfterMonths.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Change the update activity thresholds")},
    {SettingsKeys::settingsTab.key, QT_TRANSLATE_NOOP("AppDefaults", "Remember the Settings tab"), true},
    {SettingsKeys::launchAtLogin.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Open Korvane at login”")},
    {SettingsKeys::hasOnboarded.key, QT_TRANSLATE_NOOP("AppDefaults", "Remember whether the welcome screen was done"),
     true},
    {SettingsKeys::lastSeenWhatsNewVersion.key, QT_TRANSLATE_NOOP("AppDefaults", "Remember that What’s New was read"),
     true},
    {SettingsKeys::showMenuBarExtra.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Show icon in the tray”")},
    {SettingsKeys::hideDockIcon.key, QT_TRANSLATE_NOOP("AppDefaults", "Change “Hide icon in taskbar”")},
    {SettingsKeys::priceCheckIntervalHours.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Change how often prices are checked")},
    {SettingsKeys::automaticallyChecksForUpdates.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Change “Check for updates automatically”")},
    {SettingsKeys::lastUpdateCheckDate.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember when Korvane last looked for updates"), true},
    {SettingsKeys::applicationsFolderBookmark.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember the folder My Apps scans"), true},
    {SettingsKeys::myAppsLastUpdateCheck.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember when My Apps last checked for updates"), true},
    {SettingsKeys::myAppsGrouping.key, QT_TRANSLATE_NOOP("AppDefaults", "Change how My Apps is grouped")},
    {SettingsKeys::priceSeedPublishedStorefronts.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember which price histories were fetched"), true},
    {SettingsKeys::priceSeedImportedStamp.key,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember which price histories were fetched"), true},
    {SettingsKeys::priceSeedLastWebCheckPrefix,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember when price histories were last fetched"), true},
    {SettingsKeys::priceSeedRemoteStampPrefix,
     QT_TRANSLATE_NOOP("AppDefaults", "Remember which price histories were fetched"), true},
};

} // namespace

AppDefaults::AppDefaults(std::filesystem::path file, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(file))
{
    // Forwards the key of each change the defaults report as the changed() signal. The handler
    // captures this object, so it must not be called after the object is gone.
    m_defaults.setChangeHandler([this](const std::string& key) { emit changed(QString::fromStdString(key)); });
}

// The fallback is returned only where the defaults yield no boolean for the key; a stored false is
// returned as false.
bool AppDefaults::boolean(const std::string& key, bool fallback) const
{
    return m_defaults.boolean(key).value_or(fallback);
}

bool AppDefaults::setBoolean(const std::string& key, bool value, Refused refused)
{
    // The bool converts to a JSON boolean, and a failure is handled as for any other value.
    return set(key, value, refused);
}

// Returns true once the value is stored. On failure it returns false after failed() has logged the
// error and emitted notStored(); `refused` changes nothing about the write itself and is only
// passed on to that signal.
bool AppDefaults::set(const std::string& key, nlohmann::json value, Refused refused)
{
    try {
        m_defaults.set(key, std::move(value));
        return true;
    } catch (const std::exception& error) {
        failed(key, error, refused);
    }
    return false;
}

bool AppDefaults::remove(const std::string& key, Refused refused)
{
    // A removal can fail like a write, and is reported through the same path with the same wording
    // for the key.
    try {
        m_defaults.remove(key);
        return true;
    } catch (const std::exception& error) {
        failed(key, error, refused);
    }
    return false;
}

namespace {

// Finds the row for a key, or null when the table has none. The first match wins, so a stem must
// not also cover a key that has a row of its own further down.
const SettingChange* settingChangeOf(const std::string& key)
{
    for (const SettingChange& change : kSettingChanges) {
        // A trailing dot marks a stem, which matches by prefix: "priceSeedLastWebCheck." covers
        // "priceSeedLastWebCheck.us". Other rows need the whole key to be equal, so a key that
        // merely begins like another one is not mistaken for it.
        const bool stem = change.key.ends_with('.');
        if (stem ? std::string_view(key).starts_with(change.key) : key == change.key) {
            return &change;
        }
    }
    return nullptr;
}

} // namespace

QString AppDefaults::changeText(const std::string& key)
{
    if (const SettingChange* change = settingChangeOf(key)) {
        return QCoreApplication::translate("AppDefaults", change->text);
    }
    // Names the raw key, so that a failure of an unlisted setting can still be told to the user.
    return tr("Change the setting “%1”").arg(QString::fromStdString(key));
}

// Keys without a row count as the user's own choice, so a new setting the application keeps for
// itself needs a row with the flag set.
bool AppDefaults::isRemembered(const std::string& key)
{
    const SettingChange* change = settingChangeOf(key);
    return change != nullptr && change->remembered;
}

// The common end of every failed write or removal. The log gets the raw key and error, while the
// signal also carries the translated description. Its last argument is true only for
// Refused::appliesUntilQuit, which lets the receiver tell that case from the others.
void AppDefaults::failed(const std::string& key, const std::exception& error, Refused refused)
{
    qWarning("Korvane: could not store the setting %s: %s", key.c_str(), error.what());
    emit notStored(QString::fromStdString(key), changeText(key), QString::fromLocal8Bit(error.what()),
                   refused == Refused::appliesUntilQuit);
}

} // namespace korvane
