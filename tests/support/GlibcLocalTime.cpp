// What glibc's localtime_r and mktime say in the zone TZ names in this process's environment, for the
// local-time tests to compare with. Arguments: ranges as FROM TO STEP (Unix seconds). For each range
// it prints, one per line:
//   of T YEAR MONTH DAY HOUR MINUTE SECOND OFFSET         the local time of moment T
//   mk YEAR MONTH DAY HOUR MINUTE SECOND T                 the moment mktime finds for a wall-clock time
// for every STEP-th moment from FROM to TO and for a second before, at and after each change of the
// offset or of daylight saving time in the range; mktime is asked the wall-clock times of the moments
// and those around each change: the last before it, the first after it, and the times the change
// skips or repeats. Before each mktime it reads a time a day earlier, so that its first guess is the
// offset in force before a change, as it would be in a program that asked about the day before.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

bool localTime(long long moment, std::tm& fields)
{
    const auto time = static_cast<std::time_t>(moment);
    return localtime_r(&time, &fields) != nullptr;
}

void printLocalTime(long long moment)
{
    std::tm fields{};
    if (localTime(moment, fields)) {
        std::printf("of %lld %d %d %d %d %d %d %ld\n", moment, fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                    fields.tm_hour, fields.tm_min, fields.tm_sec, fields.tm_gmtoff);
    }
}

std::time_t askMktime(std::tm fields)
{
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// The wall-clock time that is `wall` seconds from 1970-01-01 00:00 of the zone's clocks.
std::tm wallFields(long long wall)
{
    const auto time = static_cast<std::time_t>(wall);
    std::tm fields{};
    gmtime_r(&time, &fields);
    return fields;
}

void printMktime(long long wall)
{
    std::tm dayBefore = wallFields(wall - 86400);
    askMktime(dayBefore);
    const std::tm fields = wallFields(wall);
    const std::time_t moment = askMktime(fields);
    std::printf("mk %d %d %d %d %d %d %lld\n", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                fields.tm_min, fields.tm_sec, static_cast<long long>(moment));
}

struct Shown
{
    long offset = 0;
    int daylight = 0;

    bool operator!=(const Shown& other) const { return offset != other.offset || daylight != other.daylight; }
};

Shown shownAt(long long moment)
{
    std::tm fields{};
    localTime(moment, fields);
    return {fields.tm_gmtoff, fields.tm_isdst};
}

// The moments in (from, to] at which what the clocks show changes, found an hour at a time.
std::vector<long long> changes(long long from, long long to)
{
    std::vector<long long> found;
    Shown before = shownAt(from);
    for (long long start = from; start < to; start += 3600) {
        const long long end = start + 3600 < to ? start + 3600 : to;
        const Shown after = shownAt(end);
        if (after != before) {
            long long low = start;
            long long high = end;
            while (high - low > 1) {
                const long long middle = low + (high - low) / 2;
                (shownAt(middle) != before ? high : low) = middle;
            }
            found.push_back(high);
        }
        before = after;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    tzset();
    for (int i = 1; i + 2 < argc; i += 3) {
        const long long from = std::atoll(argv[i]);
        const long long to = std::atoll(argv[i + 1]);
        const long long step = std::atoll(argv[i + 2]);
        for (long long moment = from; step > 0 && moment <= to; moment += step) {
            printLocalTime(moment);
            std::tm fields{};
            localTime(moment, fields);
            printMktime(moment + fields.tm_gmtoff);
        }
        for (const long long change : changes(from, to)) {
            for (long long moment = change - 1; moment <= change + 1; ++moment) {
                printLocalTime(moment);
            }
            const long long before = shownAt(change - 1).offset;
            const long long after = shownAt(change).offset;
            const long long low = before < after ? before : after;
            const long long high = before < after ? after : before;
            for (const long long wall : {change + low - 1, change + low, change + low + 1, change + (low + high) / 2,
                                         change + high - 1, change + high, change + high + 1}) {
                printMktime(wall);
            }
        }
    }
    return 0;
}
