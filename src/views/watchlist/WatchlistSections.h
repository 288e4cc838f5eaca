#pragma once

#include "models/Date.h"
#include "models/WatchedApp.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvane {

/// One row of the watchlist page: a section header or the card of one watched app. A dropped app
/// has a card in both sections, told apart by `section`.
struct WatchRow
{
    enum class Kind
    {
        header,
        card,
    };

    Kind kind = Kind::card;
    /// "drop" for the price-drops section, "all" for the whole list.
    QString section;
    /// Headers: the section's title and count.
    QString title;
    int count = 0;
    /// Cards: the app shown.
    WatchedApp app;

    QString id() const;
    /// Same id and same shown content.
    bool operator==(const WatchRow& other) const;
};

/// What the watchlist page and the tray menu derive from the watched apps, apart from any widget.
namespace WatchlistSections {

/// The page's rows for the watched apps, newest added first: with drops, a "Price Drops" header, their
/// cards and an "All Watched" header before every card; without, the cards alone.
std::vector<WatchRow> rows(const std::vector<WatchedApp>& watched);

/// When the watched apps were checked, as their rows hold it.
struct LastChecks
{
    /// The oldest check of those checked, a check stamped ahead of the clock read as now; none when
    /// none was checked.
    std::optional<Date> oldest;
    /// How many were never checked.
    std::size_t never = 0;
};

LastChecks lastChecks(const std::vector<WatchedApp>& watched, Date now = Date::now());

/// "3 apps · 1 dropped · checked 5 minutes ago", leaving out the parts that do not apply; apps never
/// checked are told as such ("not checked yet", or "2 not checked yet" beside those checked).
QString summary(std::size_t watched, std::size_t dropped, const LastChecks& checks, Date now = Date::now());

/// The drop badge: "FREE" at a price of 0, else a minus sign and the fall in the app's currency.
QString dropBadge(const WatchedApp& app);

} // namespace WatchlistSections

} // namespace korvane
