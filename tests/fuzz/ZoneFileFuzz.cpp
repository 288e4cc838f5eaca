// A zone file of the system's zone database (TZif) or, where the bytes are none, the same text as a
// POSIX TZ rule: read, then asked for moments and wall-clock times all over the calendar.
#include "FuzzInput.h"
#include "models/LocalZone.h"

#include <string>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::text(data, size);
    const LocalZone zone = LocalZone::forTz(std::string(text), text);
    // Far past, the epoch, today, the end of 32-bit time, far future, and the limits LocalTime keeps to.
    for (const long long moment : {-1'000'000'000'000'000LL, -2'208'988'800LL, 0LL, 1'750'000'000LL, 2'147'483'647LL,
                                   4'102'444'800LL, 1'000'000'000'000'000LL}) {
        (void)zone.at(moment);
        (void)zone.leapAt(moment);
        (void)zone.nextChange(moment);
        (void)zone.resolve(moment);
    }
    return 0;
}
