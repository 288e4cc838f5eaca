#pragma once

#include "models/Platform.h"

#include <string>

namespace korvane {

/// The storefront and platform a store answer was asked for. An action on one of its records (watch,
/// compare, file, own, open, share) uses these, whatever the window has switched to since.
struct RecordStorefront
{
    std::string country;
    Platform platform = Platform::mac;

    bool operator==(const RecordStorefront&) const = default;
};

} // namespace korvane
