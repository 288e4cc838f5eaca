/*
 * Turns cached app records into history entries, and entries into the rows of a page, through
 * functions that keep no state. recentlyViewed() reads the entries, filtered() narrows them to
 * pointers into the same vector, and rows() copies those under day headings, so the vector must
 * stay alive and unchanged until rows() has run. clearViewed() writes the other way, unsetting the
 * view time on the records.
 */
#include "views/history/HistoryList.h"

#include "components/DayGroups.h"
#include "models/CachedApp.h"
#include "models/Storefront.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "services/RecentViews.h"

#include <QCoreApplication>

namespace korvane {

QString HistoryEntry::id() const
{
    return QString::number(app.trackId) + QLatin1Char('-') + QString::fromStdString(country);
}

bool HistoryEntry::operator==(const HistoryEntry& other) const
{
    // Only some fields of the app are compared. A change in another one leaves two entries equal,
    // so a row that starts to show a further field needs it added here.
    return app.trackId == other.app.trackId && country == other.country && platform == other.platform &&
           viewedAt == other.viewedAt && app.trackName == other.app.trackName &&
           app.sellerName == other.app.sellerName && app.price == other.app.price &&
           app.formattedPrice == other.app.formattedPrice && app.artworkUrl100 == other.app.artworkUrl100 &&
           app.artworkUrl512 == other.app.artworkUrl512;
}

QString ViewedRow::id() const
{
    // The fixed format with no decimals writes out whole seconds. The default six significant
    // digits would give neighbouring days the same id. The "day-" prefix keeps headings apart from
    // entries, whose ids start with the track id.
    return isHeader ? QStringLiteral("day-") + QString::number(day.unixTime(), 'f', 0) : entry.id();
}

bool ViewedRow::operator==(const ViewedRow& other) const
{
    return isHeader == other.isHeader && day == other.day && title == other.title && entry == other.entry;
}

namespace HistoryList {

namespace {

// Spaces and tabs only: a line break in the filter is kept.
QString trimmed(const QString& text)
{
    // For "  maps" followed by a tab, seven characters, start stops at 2 and end at 6, which
    // leaves "maps". Text of blanks alone makes the two meet and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

std::vector<const HistoryEntry*> filtered(const std::vector<HistoryEntry>& entries, const QString& query)
{
    const QString needle = trimmed(query).toLower();
    std::vector<const HistoryEntry*> result;
    result.reserve(entries.size());
    for (const HistoryEntry& entry : entries) {
        // An empty needle accepts the entry before any text is converted. A missing seller counts
        // as empty text, which cannot contain a needle that is not empty.
        if (needle.isEmpty() || QString::fromStdString(entry.app.trackName).toLower().contains(needle) ||
            QString::fromStdString(entry.app.sellerName.value_or(std::string())).toLower().contains(needle)) {
            result.push_back(&entry);
        }
    }
    return result;
}

std::vector<ViewedRow> rows(const std::vector<const HistoryEntry*>& entries, Date now)
{
    std::vector<ViewedRow> result;
    for (const auto& [day, items] : groupByLocalDay(
             entries, [](const HistoryEntry& entry) { return entry.viewedAt; }, now)) {
        ViewedRow heading;
        heading.isHeader = true;
        heading.day = day;
        heading.title = dayTitle(day, now);
        result.push_back(std::move(heading));
        for (const HistoryEntry* entry : items) {
            ViewedRow row;
            row.day = day;
            row.entry = *entry;
            // The time the row shows: one stored ahead of the clock reads as now.
            row.entry.viewedAt = noLaterThan(entry->viewedAt, now);
            result.push_back(std::move(row));
        }
    }
    return result;
}

QString storefrontLabel(const std::string& country)
{
    for (const Storefront& storefront : Storefront::all()) {
        if (storefront.code == country) {
            return QString::fromStdString(storefront.flag);
        }
    }
    return QString::fromStdString(country).toUpper();
}

QString subtitle(std::size_t count)
{
    if (count == 0) {
        return {};
    }
    // A free function has no tr(), so the translation context is named by hand and has to match
    // the one in the translation files.
    return count == 1 ? QCoreApplication::translate("HistoryPage", "1 app")
                      : QCoreApplication::translate("HistoryPage", "%1 apps").arg(count);
}

std::vector<HistoryEntry> recentlyViewed(ModelContext& store, int limit, Date now)
{
    std::vector<HistoryEntry> entries;
    for (const RecentViewRow& row : recentlyViewedRows(store, limit, now)) {
        const CachedApp& cached = row.app;
        const auto viewedFor = cached.lastViewedPlatform ? platformFromRaw(*cached.lastViewedPlatform) : std::nullopt;
        entries.push_back({cached.asITunesApp(), row.viewedAt, cached.country, viewedFor});
    }
    return entries;
}

void clearViewed(ModelContext& store, const std::optional<std::pair<std::int64_t, std::string>>& only)
{
    FetchDescriptor descriptor;
    // Records without a view time are left out, so they are not written again for nothing.
    descriptor.predicate = Predicate::isPresent("lastViewedAt");
    if (only) {
        // Both parts must match: clearing 123 in "gb" keeps the view of 123 in "us".
        descriptor.predicate = *descriptor.predicate && Predicate::equal("trackId", only->first) &&
                               Predicate::equal("country", only->second);
    }
    // The loop works on copies, so a reset time reaches the store only through update().
    for (CachedApp cached : store.fetch<CachedApp>(descriptor)) {
        cached.lastViewedAt.reset();
        store.update(cached);
    }
}

} // namespace HistoryList

} // namespace korvane
