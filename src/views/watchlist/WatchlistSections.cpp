/*
 * Derives the watchlist's rows and texts from plain app data, without touching a widget. rows
 * builds the sections, and the ids and the comparison of WatchRow let a list tell which rows are
 * the same and which have changed. lastChecks condenses the check times into the form that summary
 * then puts into words.
 */
#include "views/watchlist/WatchlistSections.h"

#include "components/Formatters.h"
#include "models/WatchlistDrops.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace korvane {

namespace {

QString watchlistText(const char* source)
{
    // Free functions have no tr of their own; naming the page's context lets these texts share its
    // translations.
    return QCoreApplication::translate("WatchlistPage", source);
}

const QString kSectionSeparator = QStringLiteral(" \u00B7 ");

// Ties references, so the result must not outlive the app. Times are left out: two rows that
// differ only in lastCheckedAt count as equal. A new field that a card shows has to be added here,
// or its changes go unnoticed.
auto shownFields(const WatchedApp& app)
{
    return std::tie(app.id.value, app.trackId, app.country, app.platformRaw, app.name, app.sellerName, app.artworkUrl,
                    app.trackViewUrl, app.currency, app.priceWhenAdded, app.currentPrice, app.formattedPrice,
                    app.alertOnAnyDrop, app.alertOnFree, app.alertOnNewVersion, app.alertOnPurchasePrices,
                    app.targetPrice, app.isUnavailable);
}

WatchRow header(const QString& section, const QString& title, std::size_t count)
{
    WatchRow row;
    row.kind = WatchRow::Kind::header;
    row.section = section;
    row.title = title;
    row.count = static_cast<int>(count);
    return row;
}

WatchRow card(const QString& section, const WatchedApp& app)
{
    WatchRow row;
    row.section = section;
    row.app = app;
    return row;
}

} // namespace

QString WatchRow::id() const
{
    if (kind == Kind::header) {
        // The section is part of each id, so an app with entry id 12 that dropped gives "drop-12"
        // and "all-12" beside "header-drop" and "header-all".
        return QStringLiteral("header-") + section;
    }
    return section + QLatin1Char('-') + QString::number(app.id.value);
}

bool WatchRow::operator==(const WatchRow& other) const
{
    return kind == other.kind && section == other.section && title == other.title && count == other.count &&
           shownFields(app) == shownFields(other.app);
}

namespace WatchlistSections {

std::vector<WatchRow> rows(const std::vector<WatchedApp>& watched)
{
    const std::vector<WatchedApp> dropped = WatchlistDrops::dropped(watched);
    std::vector<WatchRow> result;
    // The 2 is for the headers: 5 watched apps with 2 drops make 1 + 2 + 1 + 5 = 9 rows.
    result.reserve(watched.size() + dropped.size() + 2);
    if (!dropped.empty()) {
        result.push_back(header(QStringLiteral("drop"), watchlistText("Price Drops"), dropped.size()));
        for (const WatchedApp& app : dropped) {
            result.push_back(card(QStringLiteral("drop"), app));
        }
        result.push_back(header(QStringLiteral("all"), watchlistText("All Watched"), watched.size()));
    }
    // Dropped apps are not skipped here, so they appear a second time in the full list.
    for (const WatchedApp& app : watched) {
        result.push_back(card(QStringLiteral("all"), app));
    }
    return result;
}

LastChecks lastChecks(const std::vector<WatchedApp>& watched, Date now)
{
    LastChecks checks;
    for (const WatchedApp& app : watched) {
        if (!app.lastCheckedAt) {
            ++checks.never;
            continue;
        }
        // A stamp from a clock that ran ahead is cut to now. With now at 12:00 and stamps of
        // 11:00, 12:05 and none, oldest becomes 11:00 and never becomes 1.
        const Date checked = std::min(*app.lastCheckedAt, now);
        checks.oldest = checks.oldest ? std::min(*checks.oldest, checked) : checked;
    }
    return checks;
}

QString summary(std::size_t watched, std::size_t dropped, const LastChecks& checks, Date now)
{
    QStringList parts;
    // Parts are added in the order shown. Three apps without a drop, one of them unchecked, give
    // "3 apps", the time of the oldest check and "1 not checked yet"; an empty watchlist gives
    // just "0 apps".
    parts << watchlistText(watched == 1 ? "%1 app" : "%1 apps").arg(watched);
    if (dropped > 0) {
        parts << watchlistText("%1 dropped").arg(dropped);
    }
    // The time is that of the apps shown, never that of a check that had none of them to check.
    if (checks.oldest) {
        parts << watchlistText("checked %1").arg(Formatters::namedRelativeTime(*checks.oldest, now));
        if (checks.never > 0) {
            parts << watchlistText("%1 not checked yet").arg(checks.never);
        }
    } else if (watched > 0) {
        parts << watchlistText("not checked yet");
    }
    return parts.join(kSectionSeparator);
}

QString dropBadge(const WatchedApp& app)
{
    if (app.currentPrice == 0) {
        return watchlistText("FREE");
    }
    // abs drops the sign of the change, so the minus comes only from the literal: a fall from 5.99
    // to 4.99 shows a minus sign and 1.00 in the app's currency.
    return QStringLiteral("\u2212") + QString::fromStdString(app.formatPrice(std::abs(app.priceChange())));
}

} // namespace WatchlistSections

} // namespace korvane
