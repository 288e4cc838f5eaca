// A file of the HTTP cache: read back or refused, and what is read keeps its form when written again.
#include "FuzzInput.h"
#include "platform/CachedResponse.h"

#include <cstdlib>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string url = "https://itunes.apple.com/lookup?id=1";
    const auto entry = CachedResponse::decoded(fuzz::text(data, size), url);
    if (!entry) {
        return 0;
    }
    const auto now = Date::fromUnixTime(1'780'000'000);
    (void)entry->mayBeStored(now);
    (void)entry->isFresh(now);
    (void)entry->validators();
    (void)entry->matchesVary({{"Accept-Language", "en"}});
    const auto text = entry->encoded();
    const auto again = CachedResponse::decoded(text, url);
    if (!again || again->encoded() != text) {
        std::abort();
    }
    return 0;
}
