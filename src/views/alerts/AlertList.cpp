/*
 * Derives what the alerts page shows from the alert history, without touching a widget. The
 * constructor makes one pass that counts all records by kind and by unread state and collects
 * pointers to those the filter lets through. rows then orders the collected ones, groups them by
 * day and copies them into rows that can outlive the list, while summary speaks for the whole
 * history whatever the filter.
 */
#include "views/alerts/AlertList.h"

#include "app/ShownText.h"
#include "components/DayGroups.h"
#include "components/Formatters.h"
#include "models/NewestFirst.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace korvane {

namespace {

QString text(const char* source)
{
    // AlertList has no tr of its own, so its texts are looked up in the AlertsPage context, beside
    // the page's.
    return QCoreApplication::translate("AlertsPage", source);
}

auto shownFields(const AlertRecord& record)
{
    // The tuple holds references, so comparing copies nothing, but the record must outlive it. A
    // field left out here would let two rows that differ in it count as equal.
    return std::tie(record.id.value, record.trackId, record.country, record.platformRaw, record.appName,
                    record.artworkUrl, record.kindRaw, record.oldPriceText, record.newPriceText, record.version,
                    record.purchaseName, record.date, record.isRead);
}

/// The apps whose alerts are of more than one storefront.
std::set<std::int64_t> appsInTwoStorefronts(const std::vector<const AlertRecord*>& records)
{
    std::map<std::int64_t, std::string> firstStorefront;
    std::set<std::int64_t> apps;
    for (const AlertRecord* record : records) {
        // emplace keeps the first storefront seen for an app. With records of one app in "us",
        // "us" and "gb", the first is stored, the second matches it, and the third differs and
        // adds the app to the result.
        const auto [found, added] = firstStorefront.emplace(record->trackId, record->country);
        if (!added && found->second != record->country) {
            apps.insert(record->trackId);
        }
    }
    return apps;
}

} // namespace

QString AlertRow::id() const
{
    // The prefix keeps a heading's id apart from a record's plain number. Format 'f' with no
    // decimals writes the day's time in full, without an exponent.
    return isHeader ? QStringLiteral("day-") + QString::number(day.unixTime(), 'f', 0)
                    : QString::number(record.id.value);
}

QString AlertRow::recordTitle() const
{
    return ShownText::lineFrom(record.title(namesStorefront));
}

bool AlertRow::operator==(const AlertRow& other) const
{
    return isHeader == other.isHeader && day == other.day && title == other.title &&
           namesStorefront == other.namesStorefront && shownFields(record) == shownFields(other.record);
}

AlertList::AlertList(const std::vector<AlertRecord>& records, std::optional<Kind> filter)
    : m_records(records)
{
    // Half is only a starting guess for a filtered list; the vector grows when more records match.
    m_filtered.reserve(filter ? m_records.size() / 2 : m_records.size());
    for (const AlertRecord& record : m_records) {
        const Kind kind = record.kind();
        // The kind's value is the index, so the values must run from 0 to kKindCount - 1. Counting
        // comes before the filter, so the filter menu can show each kind's full number.
        ++m_kindCounts[static_cast<std::size_t>(kind)];
        if (!record.isRead) {
            ++m_unread;
        }
        if (!filter || *filter == kind) {
            m_filtered.push_back(&record);
        }
    }
}

std::vector<AlertRow> AlertList::rows(Date now) const
{
    std::vector<AlertRow> result;
    result.reserve(m_filtered.size() + 16);
    // Alerts are saved as they are raised: one saved before another was raised before it.
    const auto read = newestFirst(
        m_filtered, now, [](const AlertRecord* record) { return record->date; },
        [](const AlertRecord* a, const AlertRecord* b) { return a->id.value < b->id.value; });
    // These point into read, which has to stay alive and unchanged until the loop below has copied
    // the records.
    std::vector<const ReadAs<const AlertRecord*>*> ordered;
    ordered.reserve(read.size());
    for (const auto& alert : read) {
        ordered.push_back(&alert);
    }
    const auto days = groupByLocalDay(
        ordered, [](const ReadAs<const AlertRecord*>& alert) { return alert.date; }, now);
    // Only filtered records are looked at: an app whose second storefront appears just in alerts
    // of another kind is not marked while the filter hides them.
    const std::set<std::int64_t> inTwoStorefronts = appsInTwoStorefronts(m_filtered);
    for (const auto& [day, items] : days) {
        AlertRow heading;
        heading.isHeader = true;
        heading.day = day;
        heading.title = korvane::dayTitle(day, now);
        result.push_back(std::move(heading));
        for (const auto* alert : items) {
            AlertRow row;
            row.day = day;
            // A copy, so the rows stay valid after this list and the history it reads are gone.
            row.record = *alert->item;
            row.namesStorefront = inTwoStorefronts.contains(row.record.trackId);
            // The time the row shows agrees with its place.
            row.record.date = alert->date;
            result.push_back(std::move(row));
        }
    }
    return result;
}

QString AlertList::summary(std::optional<Date> lastRefresh, Date now, const std::optional<QString>& unchecked) const
{
    if (m_records.empty()) {
        return {};
    }
    QStringList parts;
    // Both counts are of the whole history. With 12 records and none unread the "new" part is left
    // out, not shown as zero.
    const auto count = m_records.size();
    parts << text(count == 1 ? "%1 alert" : "%1 alerts").arg(count);
    if (m_unread > 0) {
        parts << text("%1 new").arg(m_unread);
    }
    if (lastRefresh) {
        const QString checked = text("checked %1").arg(Formatters::namedRelativeTime(*lastRefresh, now));
        // Passing both texts in one arg call fills the places in a single pass, so a "%1" inside
        // either text is left as it is.
        parts << (unchecked ? QStringLiteral("%1 (%2)").arg(checked, *unchecked) : checked);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString AlertList::filterLabel(Kind kind)
{
    switch (kind) {
    case Kind::priceDrop:
        return text("Price drop");
    case Kind::wentFree:
        return text("Became free");
    case Kind::targetReached:
        return text("Target price");
    case Kind::newVersion:
        return text("New version");
    case Kind::purchaseDrop:
        return text("In-app price drop");
    case Kind::purchaseRise:
        return text("In-app price rise");
    }
    // Reached only by a value outside the cases.
    return {};
}

// The names are string literals, so the returned pointer stays valid for the whole run.
// AlertRowDelegate hands them to Symbols::paint.
const char* AlertList::symbol(Kind kind)
{
    switch (kind) {
    case Kind::priceDrop:
        return "arrow.down.circle.fill";
    case Kind::wentFree:
        return "gift.fill";
    case Kind::targetReached:
        return "target";
    case Kind::newVersion:
        return "arrow.triangle.2.circlepath.circle.fill";
    case Kind::purchaseDrop:
        return "cart.badge.minus";
    case Kind::purchaseRise:
        return "cart.badge.plus";
    }
    return "";
}

} // namespace korvane
