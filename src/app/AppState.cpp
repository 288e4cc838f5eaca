/*
 * Holds the selections that windows share and tells views when they change. The constructor
 * restores platform, country, layout and comparison list from AppDefaults; later the setters
 * update their member through assign(), write the persisted ones back and emit only when the value
 * differed. Those writes pass Refused::appliesUntilQuit, because the member keeps the new value
 * even when storing fails. The hand-over fields, such as the pending and current app, live in
 * memory only, and what goes with an app is assigned before the signal, so that a listener reads a
 * matching set.
 */
#include "app/AppState.h"

#include "app/AppDefaults.h"
#include "platform/SettingsKeys.h"
#include "platform/StorefrontSetting.h"

#include <QtDebug>
#include <algorithm>

namespace korvane {

namespace {

// Assigns and reports whether the value changed, so that only real changes notify.
template <typename T>
bool assign(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

// The first three members are assigned directly, so restoring them neither writes nor notifies.
// value_or covers an absent key; the text that results still goes through a conversion to the
// enum.
AppState::AppState(AppDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    const auto& stored = m_defaults.defaults();
    const auto& platformSetting = SettingsKeys::selectedPlatform;
    m_platform = platformFromStoredRaw(stored.string(platformSetting.key).value_or(platformSetting.fallback));
    m_country = readStorefrontCountry(stored);
    const auto& layoutSetting = SettingsKeys::resultsLayout;
    m_resultsLayout = storedResultsLayout(stored.string(layoutSetting.key).value_or(layoutSetting.fallback));
    loadCompareSelection();
}

void AppState::loadCompareSelection()
{
    const auto& setting = SettingsKeys::compareSelection;
    const std::string stored = m_defaults.defaults().string(setting.key).value_or(setting.fallback);
    if (stored.empty()) {
        return;
    }
    std::vector<CompareEntry> entries;
    try {
        entries = decodeCompareEntries(stored);
    } catch (const std::exception& error) {
        // The bad value stays where it is until the list next changes.
        qWarning("Korvane: the stored comparison list cannot be read: %s", error.what());
        return;
    }
    // resize keeps the front of the list, its oldest entries, since toggleCompare() appends: of
    // six stored entries the last two are dropped.
    if (entries.size() > kMaxCompared) {
        entries.resize(kMaxCompared);
    }
    // Going through the setter also writes the list back, so a trimmed list replaces the longer
    // one in the defaults.
    setCompareSelection(std::move(entries));
}

void AppState::setPlatform(Platform platform)
{
    const bool changed = assign(m_platform, platform);
    // Written before the signal and whether or not the value changed, so a listener of
    // platformChanged() finds the write already attempted.
    m_defaults.set(SettingsKeys::selectedPlatform.key, std::string(rawValue(platform)),
                   AppDefaults::Refused::appliesUntilQuit);
    if (changed) {
        emit platformChanged();
    }
}

void AppState::setCountry(const std::string& country)
{
    const bool changed = assign(m_country, country);
    m_defaults.set(SettingsKeys::storefrontCountry.key, country, AppDefaults::Refused::appliesUntilQuit);
    if (changed) {
        emit countryChanged();
    }
}

void AppState::setResultsLayout(ResultsLayout layout)
{
    const bool changed = assign(m_resultsLayout, layout);
    m_defaults.set(SettingsKeys::resultsLayout.key, std::string(rawValue(layout)),
                   AppDefaults::Refused::appliesUntilQuit);
    if (changed) {
        emit resultsLayoutChanged();
    }
}

void AppState::setSidebarSelection(SidebarItem item)
{
    if (assign(m_sidebarSelection, item)) {
        emit sidebarSelectionChanged();
    }
}

void AppState::setCompareSelection(std::vector<CompareEntry> entries)
{
    const bool changed = assign(m_compareSelection, std::move(entries));
    storeCompareSelection();
    if (changed) {
        emit compareSelectionChanged();
    }
}

void AppState::storeCompareSelection()
{
    // An empty list is kept as an absent key, which the next start reads as the setting's
    // fallback.
    if (m_compareSelection.empty()) {
        m_defaults.remove(SettingsKeys::compareSelection.key, AppDefaults::Refused::appliesUntilQuit);
        return;
    }
    std::string encoded;
    try {
        encoded = encodeCompareEntries(m_compareSelection);
    } catch (const std::exception& error) {
        // The stored list stays as it was while the member keeps the new one, so the two differ
        // until a later change can be encoded.
        qWarning("Korvane: the comparison list cannot be stored: %s", error.what());
        return;
    }
    m_defaults.set(SettingsKeys::compareSelection.key, encoded, AppDefaults::Refused::appliesUntilQuit);
}

void AppState::setCollectionPromptApp(std::optional<ITunesApp> app, std::optional<RecordStorefront> storefront)
{
    // Without a storefront the window's present one is copied here, so a later switch of country
    // or platform does not move the waiting app. Set before the signal, whose listeners may read
    // it.
    m_collectionPromptStorefront = storefront ? std::move(*storefront) : RecordStorefront{country(), platform()};
    if (assign(m_collectionPromptApp, std::move(app))) {
        emit collectionPromptAppChanged();
    }
}

void AppState::setPendingSavedSearch(std::optional<SavedSearchRequest> request)
{
    if (assign(m_pendingSavedSearch, std::move(request))) {
        emit pendingSavedSearchChanged();
    }
}

void AppState::setPendingApp(std::optional<ITunesApp> app, std::optional<std::string> country,
                             std::optional<Platform> platform)
{
    // The country is settled first because the platform counts only beside one: a platform given
    // without a country is dropped. app is moved from last, since both lines test it.
    m_pendingAppCountry = app ? std::move(country) : std::nullopt;
    m_pendingAppPlatform = app && m_pendingAppCountry ? platform : std::nullopt;
    if (assign(m_pendingApp, std::move(app))) {
        emit pendingAppChanged();
    }
}

void AppState::setCurrentApp(std::optional<ITunesApp> app, std::optional<std::string> country,
                             std::optional<Platform> platform)
{
    // assign() stands left of || so that it runs even when an earlier field has changed; the other
    // way round, short-circuiting would skip the assignment. The same app going from "us" to "de"
    // emits once, after all three fields are set.
    bool changed = assign(m_currentAppCountry, app ? std::move(country) : std::nullopt);
    changed = assign(m_currentAppPlatform, app ? platform : std::nullopt) || changed;
    changed = assign(m_currentApp, std::move(app)) || changed;
    if (changed) {
        emit currentAppChanged();
    }
}

void AppState::setHistoryRevision(int revision)
{
    if (assign(m_historyRevision, revision)) {
        emit historyRevisionChanged();
    }
}

void AppState::setShowAbout(bool shown)
{
    if (assign(m_showAbout, shown)) {
        emit showAboutChanged();
    }
}

bool AppState::isComparing(const ITunesApp& app, const std::string& country) const
{
    return std::any_of(m_compareSelection.begin(), m_compareSelection.end(), [&](const CompareEntry& entry) {
        return entry.app.trackId == app.trackId && entry.country == country;
    });
}

void AppState::toggleCompare(const ITunesApp& app, Platform platform, const std::string& country)
{
    // Edits a copy, because setCompareSelection() finds a change by comparing the new list with
    // the member.
    auto entries = m_compareSelection;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const CompareEntry& entry) {
        return entry.app.trackId == app.trackId && entry.country == country;
    });
    if (found != entries.end()) {
        entries.erase(found);
        setCompareSelection(std::move(entries));
        return;
    }
    // With A, B, C, D held and E added, the list is first set to B, C, D and then to B, C, D, E:
    // two writes and two signals, without ever exceeding kMaxCompared.
    if (entries.size() >= kMaxCompared) {
        entries.erase(entries.begin());
        setCompareSelection(entries);
    }
    entries.push_back(CompareEntry{app, platform, country});
    setCompareSelection(std::move(entries));
}

} // namespace korvane
