/*
 * Builds the text key of a chart and the record of its ranking on one day. A snapshot holds the
 * day twice, as a date and as a calendar day worked out at construction, and recordedDay() prefers
 * the latter.
 */
#include "models/ChartSnapshot.h"

#include "models/CalendarDays.h"

namespace korvane {

// Country "us" and genre 36 give a key ending in "-us-36". Saved rows are looked up by this text,
// so a change of order or separator would no longer match them.
std::string chartKey(Platform platform, ChartType chart, std::string_view country, std::int64_t genreId)
{
    std::string key = "chart-";
    key += rawValue(platform);
    key += '-';
    key += rawValue(chart);
    key += '-';
    key += country;
    key += '-';
    key += std::to_string(genreId);
    return key;
}

// The key is stored as given and not checked against platform, chart, country and genre, so the
// caller has to pass matching values. calendarDay is derived from day here.
ChartSnapshot::ChartSnapshot(std::string chartKey_, Platform platform, ChartType chart, std::string country_,
                             std::int64_t genreId_, Date day_, Date capturedAt_, std::vector<std::int64_t> trackIds_)
    : chartKey(std::move(chartKey_))
    , platformRaw(rawValue(platform))
    , chartRaw(rawValue(chart))
    , country(std::move(country_))
    , genreId(genreId_)
    , day(day_)
    , calendarDay(localCalendarDay(day_))
    , capturedAt(capturedAt_)
    , trackIds(std::move(trackIds_))
{}

Date ChartSnapshot::recordedDay() const
{
    // Rows saved before the calendarDay column existed have no value in it, so their day is worked
    // out from the stored date.
    return calendarDay ? calendarDay->asCalendarDay() : dayStartingAt(day);
}

const ModelSchema<ChartSnapshot>& ChartSnapshot::schema()
{
    using M = ChartSnapshot;
    // The indexes serve the lookups by chart key and day, and by storefront and genre.
    static const ModelSchema<M> schema("ChartSnapshot",
                                       {
                                           {"chartKey", &M::chartKey},
                                           {"platformRaw", &M::platformRaw},
                                           {"chartRaw", &M::chartRaw},
                                           {"country", &M::country},
                                           {"genreId", &M::genreId},
                                           {"day", &M::day},
                                           {"capturedAt", &M::capturedAt},
                                           {"trackIds", &M::trackIds},
                                           // Later columns go last, where a store of before them gains them.
                                           {"calendarDay", &M::calendarDay},
                                       },
                                       {{"chartKey", "day"}, {"country", "genreId", "day"}});
    return schema;
}

} // namespace korvane
