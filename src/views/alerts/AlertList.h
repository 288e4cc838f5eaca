#pragma once

#include "models/AlertRecord.h"
#include "models/Date.h"
#include "models/PriceAlertEvent.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace korvane {

/// One row of the alerts page: a day heading or one alert record.
struct AlertRow
{
    bool isHeader = false;
    /// Headings: the start of the day and its title.
    Date day;
    QString title;
    AlertRecord record;
    /// Whether the list holds the same app's alerts of another storefront: the title then names this one.
    bool namesStorefront = false;

    QString id() const;
    /// The record's title as the row shows it.
    QString recordTitle() const;
    bool operator==(const AlertRow& other) const;
};

/// What the alerts page derives from the alert history, apart from any widget: the kind filter, the
/// counts, the day groups and the subtitle.
class AlertList
{
public:
    static constexpr std::size_t kKindCount = 6;
    using Kind = PriceAlertEvent::Kind;

    /// The records are the whole history, newest first; the list reads them where they are, so they
    /// must outlive it.
    AlertList(const std::vector<AlertRecord>& records, std::optional<Kind> filter);

    const std::vector<AlertRecord>& records() const { return m_records; }

    /// The records of the filter's kind (all without a filter), in the history's order.
    const std::vector<const AlertRecord*>& filtered() const { return m_filtered; }

    int unreadCount() const { return m_unread; }

    /// The records of each kind, whatever the filter, in the kinds' order.
    const std::array<int, kKindCount>& kindCounts() const { return m_kindCounts; }

    /// The filtered records under a heading per day, newest day first.
    std::vector<AlertRow> rows(Date now = Date::now()) const;

    /// "12 alerts · 3 new · checked 5 minutes ago"; empty without records.
    /// `unchecked` names what the check of lastRefresh left out, beside its time.
    QString summary(std::optional<Date> lastRefresh, Date now = Date::now(),
                    const std::optional<QString>& unchecked = std::nullopt) const;

    /// The filter menu's name of a kind.
    static QString filterLabel(Kind kind);
    static const char* symbol(Kind kind);

private:
    const std::vector<AlertRecord>& m_records;
    std::vector<const AlertRecord*> m_filtered;
    int m_unread = 0;
    std::array<int, kKindCount> m_kindCounts{};
};

} // namespace korvane
