#pragma once

// moc cannot read the concepts beneath these headers.
#ifndef Q_MOC_RUN
#include "models/Date.h"
#include "models/OwnedApp.h"
#include "models/OwnedFilters.h"
#include "models/OwnedGrouping.h"
#include "models/OwnedSort.h"
#include "models/ScanSummary.h"
#endif

#include <QCoreApplication>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

/// One row of the My Apps list: the update banner, a section heading with its count, or one owned app.
struct MyAppsRow
{
    enum class Kind
    {
        banner,
        header,
        app,
    };

    Kind kind = Kind::app;
    /// Headers: the heading, shown verbatim, and the number of apps under it; the banner: its text.
    QString title;
    int count = 0;
    OwnedApp app;

    QString id() const;
};

/// What the service reports that the status line shows.
struct MyAppsActivity
{
    std::optional<std::string> progress;
    bool isCheckingUpdates = false;
    std::optional<Date> lastUpdateCheck;
    /// The apps the check of lastUpdateCheck could not ask the store about.
    std::size_t uncheckedApps = 0;
};

/// What the My Apps page derives from its owned apps and its choices: the visible list, its rows
/// with their sections, the counts and the texts. No widget.
class MyAppsListing
{
    Q_DECLARE_TR_FUNCTIONS(MyAppsListing)

public:
    /// The owned apps through the filters and the search (trimmed, lower-cased), then sorted.
    static std::vector<OwnedApp> visibleApps(const std::vector<OwnedApp>& owned, const OwnedFilters& filters,
                                             const QString& search, OwnedSort sort);
    static int updatableCount(const std::vector<OwnedApp>& owned);
    /// The distinct seller names, in localized standard order.
    static std::vector<std::string> developers(const std::vector<OwnedApp>& owned);

    /// The grouping a stored value names; none for a value that names no grouping.
    static OwnedGrouping grouping(const std::string& stored);
    /// The list's rows: the visible apps flat, or under their headings in heading order, each
    /// section keeping the visible order.
    static std::vector<MyAppsRow> rows(const std::vector<OwnedApp>& visible, OwnedGrouping grouping);

    /// "12 apps · 9 on this computer · 2 updatable · checked 14:05"; the progress alone during a scan.
    static QString statusLine(const std::vector<OwnedApp>& owned, const MyAppsActivity& activity,
                              Date now = Date::now());
    /// The message of the "Scan Complete" alert; nothing without a summary.
    static std::optional<QString> scanSummary(const std::optional<ScanSummary>& summary);
    /// "3 apps can be updated".
    static QString bannerText(int updatable);
    /// Whether the banner shows: updates, no active filter and no search text (as typed).
    static bool showsBanner(int updatable, const OwnedFilters& filters, const QString& search);
    static QString noMatchesText(const QString& search, std::size_t ownedCount);
    /// The tooltip of "Installed": the path, with the home folder written "~"; empty without a path.
    static QString installedAtText(const OwnedApp& app, const std::string& home);
    /// The real home folder of the process's user; empty when it cannot be told.
    static std::string homeFolder();

    /// "12 apps", or "3 of 12" while a filter or the search hides some.
    static QString countText(std::size_t visible, std::size_t owned);

    // The titles of the filter bar's choices, as the menus and chips show them.
    static QString title(OwnedFilters::StatusFilter value);
    static QString title(OwnedFilters::SourceFilter value);
    static QString title(OwnedFilters::PlatformFilter value);
    static QString title(OwnedFilters::PriceKind value);
    static QString title(OwnedFilters::SizeFilter value);
    static QString title(OwnedSort value);
    static QString title(OwnedGrouping value);
};

} // namespace korvane
