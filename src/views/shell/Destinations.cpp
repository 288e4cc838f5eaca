/*
 * Builds the table that ties each sidebar item to its section, title, symbol, shortcut and page,
 * and answers lookups in it. Each row carries a function that already knows its page class, so
 * callers create a page through the row without naming the class. Lookups scan the rows in order,
 * so the first row wins if an item appears twice.
 */
#include "views/shell/Destinations.h"

#include "views/alerts/AlertsPage.h"
#include "views/charts/ChartsPage.h"
#include "views/collections/CollectionsPage.h"
#include "views/compare/ComparePage.h"
#include "views/deals/DealsPage.h"
#include "views/history/HistoryPage.h"
#include "views/myapps/MyAppsPage.h"
#include "views/search/SavedSearchesPage.h"
#include "views/search/SearchPage.h"
#include "views/watchlist/WatchlistPage.h"

#include <algorithm>

namespace korvane {

namespace {

template <class PageType>
Destination makeRow(SidebarItem item, SidebarSection section, const QString& title, std::string_view symbol,
                    QKeySequence shortcut)
{
    // The lambda captures nothing: the template argument fixes the page class and the context
    // arrives with the call, so each call gives a new page.
    return {item, section, title, symbol, std::move(shortcut), [](const PageContext& context) -> Page* {
                return new PageType(context);
            }};
}

QKeySequence digit(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

} // namespace

Destinations::Destinations(std::vector<Destination> rows)
    : m_rows(std::move(rows))
{}

// The table is built on the first call, and its titles keep the language in force then; a
// translator installed later does not change them.
const Destinations& Destinations::standard()
{
    using enum SidebarItem;
    const auto discover = SidebarSection::discover;
    const auto library = SidebarSection::library;
    // Alerts has no digit of its own, and sharing Top Charts' would make the key ambiguous.
    static const Destinations table({
        makeRow<ChartsPage>(charts, discover, tr("Top Charts"), "chart.bar.fill", digit(Qt::Key_1)),
        makeRow<SearchPage>(search, discover, tr("Search"), "magnifyingglass", digit(Qt::Key_2)),
        makeRow<DealsPage>(deals, discover, tr("Deals"), "tag.fill", digit(Qt::Key_3)),
        makeRow<MyAppsPage>(myApps, library, tr("My Apps"), "square.stack.3d.up.fill", digit(Qt::Key_4)),
        makeRow<WatchlistPage>(watchlist, library, tr("Watchlist"), "star.fill", digit(Qt::Key_5)),
        makeRow<CollectionsPage>(collections, library, tr("Collections"), "folder.fill", digit(Qt::Key_6)),
        makeRow<SavedSearchesPage>(savedSearches, library, tr("Saved Searches"), "bookmark.fill", digit(Qt::Key_7)),
        makeRow<ComparePage>(compare, library, tr("Compare"), "square.split.2x1", digit(Qt::Key_8)),
        makeRow<HistoryPage>(history, library, tr("History"), "clock.arrow.circlepath", digit(Qt::Key_9)),
        makeRow<AlertsPage>(alerts, SidebarSection::alerts, tr("Alerts"), "bell.fill", {}),
    });
    return table;
}

const Destination& Destinations::row(SidebarItem item) const
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [item](const Destination& row) { return row.item == item; });
    // An absent item gives Top Charts in the standard table. The table needs at least one row for
    // front(); contains() tells a real match from this fallback.
    return found != m_rows.end() ? *found : m_rows.front();
}

bool Destinations::contains(SidebarItem item) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [item](const Destination& row) { return row.item == item; });
}

QString Destinations::sectionTitle(SidebarSection section)
{
    // Without a default label a compiler can warn when a new section has no case here.
    switch (section) {
    case SidebarSection::discover:
        return tr("Discover");
    case SidebarSection::library:
        return tr("Library");
    case SidebarSection::alerts:
        break;
    }
    return {};
}

} // namespace korvane
