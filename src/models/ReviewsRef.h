#pragma once

#include "models/Platform.h"

#include <cstdint>
#include <string>

namespace korvane {

/// Names the page of every review of an app in one storefront and platform: what the detail page's
/// "See All" pushes.
struct ReviewsRef
{
    std::int64_t trackId = 0;
    std::string appName;
    std::string country;
    Platform platform = Platform::mac;

    bool operator==(const ReviewsRef&) const = default;
};

} // namespace korvane
