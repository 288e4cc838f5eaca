#pragma once

#include "models/Date.h"
#include "models/ITunesApp.h"
#include "models/Platform.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

class ModelContext;

/// One recently viewed app: the app as cached in one storefront, and when its page was last shown.
struct HistoryEntry
{
    ITunesApp app;
    Date viewedAt;
    std::string country;
    /// The platform the app was viewed for; none for a view kept before it was recorded.
    std::optional<Platform> platform = std::nullopt;

    /// "123-gb": one entry per app and storefront.
    QString id() const;
    bool operator==(const HistoryEntry& other) const;
};

/// One row of the history page: a day heading or an entry.
struct ViewedRow
{
    bool isHeader = false;
    Date day;
    QString title;
    HistoryEntry entry;

    QString id() const;
    bool operator==(const ViewedRow& other) const;
};

/// What the history page derives from the loaded entries, apart from any widget.
namespace HistoryList {

/// The page shows the newest this many.
inline constexpr int kLimit = 100;

/// The entries whose name or developer contains the trimmed, lower-cased query; all for an empty one.
std::vector<const HistoryEntry*> filtered(const std::vector<HistoryEntry>& entries, const QString& query);

/// The entries under a heading per day, newest day first.
std::vector<ViewedRow> rows(const std::vector<const HistoryEntry*>& entries, Date now = Date::now());

/// The storefront's flag, or the code in upper case when the table has no such storefront.
QString storefrontLabel(const std::string& country);

/// "37 apps"; empty without entries.
QString subtitle(std::size_t count);

/// The newest viewed apps of the store as they read at `now`, at most `limit`, each with the storefront it
/// was viewed in.
std::vector<HistoryEntry> recentlyViewed(ModelContext& store, int limit, Date now = Date::now());

/// Forgets when the apps were viewed (one app in one storefront, or all); deletes nothing. The change
/// is for the caller to save.
void clearViewed(ModelContext& store, const std::optional<std::pair<std::int64_t, std::string>>& only);

} // namespace HistoryList

} // namespace korvane
