#pragma once

#include "platform/HttpResponse.h"

#include <optional>

namespace korvane {

/// The directives of a response's Cache-Control fields that a private cache acts on. s-maxage and
/// "private" are for shared caches and play no part here.
struct CacheControl
{
    bool noStore = false;
    /// Stored, but never served without revalidation.
    bool noCache = false;
    /// Seconds; the first max-age given wins, and one that is not a number reads as 0 (stale at once).
    std::optional<double> maxAge;

    static CacheControl of(const HttpHeaders& headers);
};

} // namespace korvane
