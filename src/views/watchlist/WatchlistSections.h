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

/// "3 apps · 1 dropped · checked 5 minutes ago", leaving out the parts that do not apply.
QString summary(std::size_t watched, std::size_t dropped, std::optional<Date> lastRefresh, Date now = Date::now());

/// The drop badge: "FREE" at a price of 0, else a minus sign and the fall in the app's currency.
QString dropBadge(const WatchedApp& app);

} // namespace WatchlistSections

} // namespace korvane
