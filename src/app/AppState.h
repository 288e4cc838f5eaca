#pragma once

#include "app/CompareEntry.h"
#include "app/SavedSearchRequest.h"
#include "app/SidebarItem.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/RecordStorefront.h"
#include "models/ResultsLayout.h"

#include <QObject>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class AppDefaults;

/// The user-interface state that every window shares: the choices made once and expected everywhere
/// (kept in the user defaults) and the hand-overs between views. A setter given the current value
/// notifies nobody; the persisted fields are written on every assignment all the same. A choice that
/// cannot be kept (which the defaults tell) still holds for the session. Main thread.
class AppState : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kMaxCompared = 4;

    /// Reads the remembered platform, storefront, layout and comparison list.
    explicit AppState(AppDefaults& defaults, QObject* parent = nullptr);

    Platform platform() const { return m_platform; }

    void setPlatform(Platform platform);

    const std::string& country() const { return m_country; }

    void setCountry(const std::string& country);

    ResultsLayout resultsLayout() const { return m_resultsLayout; }

    void setResultsLayout(ResultsLayout layout);

    SidebarItem sidebarSelection() const { return m_sidebarSelection; }

    void setSidebarSelection(SidebarItem item);

    const std::vector<CompareEntry>& compareSelection() const { return m_compareSelection; }

    void setCompareSelection(std::vector<CompareEntry> entries);

    const std::optional<ITunesApp>& collectionPromptApp() const { return m_collectionPromptApp; }

    /// Where the app waiting for a new collection was answered: it is filed there.
    const RecordStorefront& collectionPromptStorefront() const { return m_collectionPromptStorefront; }

    /// The app a new collection is asked for, answered in `storefront` (none: the window's now).
    void setCollectionPromptApp(std::optional<ITunesApp> app,
                                std::optional<RecordStorefront> storefront = std::nullopt);

    const std::optional<SavedSearchRequest>& pendingSavedSearch() const { return m_pendingSavedSearch; }

    void setPendingSavedSearch(std::optional<SavedSearchRequest> request);

    const std::optional<ITunesApp>& pendingApp() const { return m_pendingApp; }

    /// The app the main window shows next, in `country` (and `platform`) when one is given, else in the
    /// window's own storefront.
    void setPendingApp(std::optional<ITunesApp> app, std::optional<std::string> country = std::nullopt,
                       std::optional<Platform> platform = std::nullopt);

    /// The storefront the pending app is shown in, when it has one of its own.
    const std::optional<std::string>& pendingAppCountry() const { return m_pendingAppCountry; }

    /// The platform the pending app is shown for, when it has one of its own.
    const std::optional<Platform>& pendingAppPlatform() const { return m_pendingAppPlatform; }

    const std::optional<ITunesApp>& currentApp() const { return m_currentApp; }

    /// The app shown, with the storefront and platform its page shows it in when the page has its own
    /// rather than the window's.
    void setCurrentApp(std::optional<ITunesApp> app, std::optional<std::string> country = std::nullopt,
                       std::optional<Platform> platform = std::nullopt);

    /// The storefront the current app is shown in, when its page has one of its own.
    const std::optional<std::string>& currentAppCountry() const { return m_currentAppCountry; }

    /// The platform the current app is shown for, when its page has one of its own.
    const std::optional<Platform>& currentAppPlatform() const { return m_currentAppPlatform; }

    int historyRevision() const { return m_historyRevision; }

    void setHistoryRevision(int revision);

    /// The About sheet is shown; one flag for the whole application.
    bool showAbout() const { return m_showAbout; }

    void setShowAbout(bool shown);

    /// The user-defaults domain the state is kept in, for views that bind a key of their own.
    AppDefaults& defaults() const { return m_defaults; }

    /// True when the list holds the app in that storefront, whatever the platform.
    bool isComparing(const ITunesApp& app, const std::string& country) const;

    /// Takes the app out of the list when it is there in that storefront; otherwise appends it,
    /// dropping the oldest entry first when the list is full.
    void toggleCompare(const ITunesApp& app, Platform platform, const std::string& country);

signals:
    void platformChanged();
    void countryChanged();
    void resultsLayoutChanged();
    void sidebarSelectionChanged();
    void compareSelectionChanged();
    void collectionPromptAppChanged();
    void pendingSavedSearchChanged();
    void pendingAppChanged();
    void currentAppChanged();
    void historyRevisionChanged();
    void showAboutChanged();

private:
    void loadCompareSelection();
    void storeCompareSelection();

    AppDefaults& m_defaults;
    Platform m_platform = Platform::mac;
    std::string m_country;
    ResultsLayout m_resultsLayout = ResultsLayout::grid;
    SidebarItem m_sidebarSelection = SidebarItem::charts;
    std::vector<CompareEntry> m_compareSelection;
    std::optional<ITunesApp> m_collectionPromptApp;
    RecordStorefront m_collectionPromptStorefront;
    std::optional<SavedSearchRequest> m_pendingSavedSearch;
    std::optional<ITunesApp> m_pendingApp;
    std::optional<std::string> m_pendingAppCountry;
    std::optional<Platform> m_pendingAppPlatform;
    std::optional<ITunesApp> m_currentApp;
    std::optional<std::string> m_currentAppCountry;
    std::optional<Platform> m_currentAppPlatform;
    int m_historyRevision = 0;
    bool m_showAbout = false;
};

} // namespace korvane
