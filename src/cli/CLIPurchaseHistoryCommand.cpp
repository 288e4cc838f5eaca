#include "cli/CLIPurchaseHistoryCommand.h"

#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLILocalStore.h"
#include "cli/CLIOptions.h"
#include "models/InAppPurchase.h"
#include "models/PriceChange.h"
#include "models/RecordedHistory.h"
#include "models/WholeNumber.h"
#include "platform/AppPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace korvane {

namespace {

using CLIPurchaseHistoryCommand::Point;
using Purchase = CLIPurchaseHistoryPayload::Purchase;

struct WatchedRow
{
    std::string country;
    std::string name;
};

std::vector<std::string> suggestions(std::int64_t trackId)
{
    return {"Add it to the watchlist in Korvane.",
            "korvane info " + std::to_string(trackId) + " --json lists today's in-app purchases."};
}

std::int64_t requestedTrackId(const std::vector<std::string>& positional)
{
    const std::vector<std::string> hints = {"korvane watchlist --json", "korvane purchase-history 1091189122 --json"};
    if (positional.empty()) {
        throw CLIError(CLIError::Code::missingRequired, "purchase-history needs one track ID.", hints);
    }
    const auto trackId = positional.size() == 1 ? parseWholeNumber(positional.front()) : std::nullopt;
    if (!trackId) {
        throw CLIError(CLIError::Code::validation, "purchase-history needs one track ID.", hints);
    }
    return *trackId;
}

std::vector<WatchedRow> readWatchedRows(const CLILocalStore& store, std::int64_t trackId)
{
    auto statement = store.prepare("SELECT ZCOUNTRY, ZNAME FROM ZWATCHEDAPP WHERE ZTRACKID = ?");
    statement.bind(1, trackId);
    std::vector<WatchedRow> rows;
    while (statement.step()) {
        rows.push_back({statement.text(0).value_or("us"), statement.text(1).value_or(std::to_string(trackId))});
    }
    return rows;
}

std::string pointsQuery(std::size_t idCount)
{
    std::string placeholders;
    for (std::size_t i = 0; i < idCount; ++i) {
        placeholders += i == 0 ? "?" : ",?";
    }
    return "SELECT ZTRACKID, ZCOUNTRY, ZKEY, ZNAME, ZRECURRINGPERIOD, ZPRICE, ZCURRENCY, ZDATE\n"
           "FROM ZPURCHASEPRICEPOINT WHERE ZTRACKID IN (" +
           placeholders + ") ORDER BY Z_PK";
}

std::optional<Point> readPoint(const CLILocalStore::Statement& row)
{
    const auto trackId = row.integer(0);
    auto country = row.text(1);
    auto key = row.text(2);
    const auto price = row.real(5);
    if (!trackId || !country || !key || !price || !std::isfinite(*price)) {
        return std::nullopt;
    }
    Point point;
    point.trackId = *trackId;
    point.country = std::move(*country);
    point.name = row.text(3).value_or(*key);
    point.key = std::move(*key);
    point.period = row.text(4);
    point.price = std::round(*price * 100) / 100;
    point.currency = row.text(6);
    point.date = row.date(7);
    return point;
}

void setPeriod(Purchase& purchase, const std::optional<std::string>& text)
{
    const auto period = text ? InAppPurchase::parsePeriod(*text) : std::nullopt;
    if (!period) {
        return;
    }
    const double days = std::round(period->totalDays());
    // A length no calendar holds is no period to show.
    if (!(days < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) {
        return;
    }
    purchase.period = InAppPurchase::periodDescription(*period);
    purchase.periodDays = static_cast<std::int64_t>(days);
}

std::optional<std::string> dayOf(const std::optional<Date>& date)
{
    return date ? std::optional<std::string>(CLICommands::dayText(*date)) : std::nullopt;
}

} // namespace

namespace CLIPurchaseHistoryCommand {

std::vector<Point> readPoints(const CLILocalStore& store, const std::vector<std::int64_t>& trackIds)
{
    std::vector<Point> saved;
    forEachPoint(store, trackIds, [&](Point&& point) { saved.push_back(std::move(point)); });
    std::vector<Point> undated;
    std::vector<Point> dated;
    for (Point& point : saved) {
        (point.date ? dated : undated).push_back(std::move(point));
    }

    struct Read
    {
        Date date;
        Point point;
    };

    std::vector<Read> read;
    for (Point& point : dated) {
        read.push_back({*point.date, std::move(point)});
    }
    std::vector<Point> points = std::move(undated);
    for (Read& row : recordedHistories(std::move(read), Date::now(), [](const Read& row) {
             return std::tuple(row.point.trackId, row.point.country, row.point.key);
         })) {
        row.point.date = row.date;
        points.push_back(std::move(row.point));
    }
    return points;
}

void forEachPoint(const CLILocalStore& store, const std::vector<std::int64_t>& trackIds,
                  const std::function<void(Point&&)>& visit)
{
    if (!store.hasTable("ZPURCHASEPRICEPOINT") || trackIds.empty()) {
        return;
    }
    const std::set<std::int64_t> distinct(trackIds.begin(), trackIds.end());
    auto statement = store.prepare(pointsQuery(distinct.size()));
    int index = 1;
    for (const auto trackId : distinct) {
        statement.bind(index++, trackId);
    }
    while (statement.step()) {
        if (auto point = readPoint(statement)) {
            visit(std::move(*point));
        }
    }
}

Purchase purchase(const std::vector<Point>& points)
{
    const Point& latest = points.back();
    Purchase result;
    result.name = latest.name;
    if (latest.key.find('|') == std::string::npos) {
        result.productId = latest.key;
    }
    result.subscription = latest.period.has_value();
    setPeriod(result, latest.period);
    result.currency = latest.currency;
    result.price = latest.price;
    result.since = dayOf(latest.date);
    // A price in another currency, or in none, is no price before.
    if (points.size() >= 2 && latest.currency && points[points.size() - 2].currency == latest.currency) {
        const double previous = points[points.size() - 2].price;
        result.previousPrice = previous;
        result.changePercent = PriceChange::percent(previous, latest.price, 1);
    }
    result.changes = static_cast<std::int64_t>(points.size()) - 1;
    for (const auto& point : points) {
        result.history.push_back({dayOf(point.date), point.price});
    }
    return result;
}

std::vector<Purchase> purchases(const std::vector<Point>& points)
{
    std::vector<std::string> keys;
    std::map<std::string, std::vector<Point>> groups;
    for (const auto& point : points) {
        auto& group = groups[point.key];
        if (group.empty()) {
            keys.push_back(point.key);
        }
        group.push_back(point);
    }
    std::vector<Purchase> result;
    for (const auto& key : keys) {
        result.push_back(purchase(groups[key]));
    }
    std::stable_sort(result.begin(), result.end(), [](const Purchase& a, const Purchase& b) {
        if (a.name != b.name) {
            return a.name < b.name;
        }
        return a.periodDays.value_or(0) < b.periodDays.value_or(0);
    });
    return result;
}

CLIResult run(CLIContext&, const std::vector<std::string>& arguments)
{
    const auto parsed = CLICommands::Options::parse(arguments);
    const auto& options = parsed.options;
    const std::int64_t trackId = requestedTrackId(parsed.positional);
    std::vector<WatchedRow> watched;
    std::vector<Point> points;
    std::error_code ignored;
    if (std::filesystem::exists(AppPaths::storeFile(), ignored)) {
        CLILocalStore store = CLILocalStore::open();
        watched = readWatchedRows(store, trackId);
        points = readPoints(store, {trackId});
        store.close();
    }
    if (options.countryIsExplicit) {
        std::erase_if(watched, [&](const WatchedRow& row) { return row.country != options.country; });
        std::erase_if(points, [&](const Point& point) { return point.country != options.country; });
    }
    if (watched.empty() && points.empty()) {
        const std::string where = options.countryIsExplicit ? " for " + options.country : "";
        throw CLIError(CLIError::Code::notFound,
                       std::to_string(trackId) + " isn't on the watchlist" + where +
                           ". Korvane records in-app purchase prices only for watched apps, from their first price "
                           "check after being added.",
                       suggestions(trackId));
    }
    std::set<std::string> countries;
    for (const auto& row : watched) {
        countries.insert(row.country);
    }
    for (const auto& point : points) {
        countries.insert(point.country);
    }
    CLIPurchaseHistoryPayload payload;
    payload.trackId = trackId;
    payload.name = watched.empty() ? std::to_string(trackId) : watched.front().name;
    payload.watched = !watched.empty();
    bool anyPurchase = false;
    for (const auto& country : countries) {
        std::vector<Point> own;
        std::copy_if(points.begin(), points.end(), std::back_inserter(own),
                     [&](const Point& point) { return point.country == country; });
        payload.storefronts.push_back({country, purchases(own)});
        anyPurchase = anyPurchase || !payload.storefronts.back().purchases.empty();
    }
    const std::string text = options.json
                                 ? CLICommands::jsonOutput(payload)
                                 : CLIPurchaseHistoryPayload::text(payload.name, payload.watched, payload.storefronts);
    return {text, anyPurchase ? 0 : 1};
}

} // namespace CLIPurchaseHistoryCommand

namespace CLICommands {

std::map<std::string, PurchaseCounts> purchaseCounts(const CLILocalStore& store,
                                                     const std::vector<std::int64_t>& trackIds)
{
    std::map<std::string, std::map<std::string, std::int64_t>> pointsPerKey;
    CLIPurchaseHistoryCommand::forEachPoint(store, trackIds, [&](CLIPurchaseHistoryCommand::Point&& point) {
        ++pointsPerKey[std::to_string(point.trackId) + "|" + point.country][point.key];
    });
    std::map<std::string, PurchaseCounts> counts;
    for (const auto& [group, keys] : pointsPerKey) {
        auto& pair = counts[group];
        pair.tracked = static_cast<std::int64_t>(keys.size());
        pair.changed = std::count_if(keys.begin(), keys.end(), [](const auto& key) { return key.second >= 2; });
    }
    return counts;
}

} // namespace CLICommands

} // namespace korvane
