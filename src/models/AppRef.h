#pragma once

#include "models/Platform.h"

#include <cstdint>
#include <string>

namespace korvane {

/// Names an app in one storefront: what a detail window is opened for, and what the main window
/// pushes to show a watched app.
struct AppRef
{
    std::int64_t trackId = 0;
    std::string country;
    Platform platform = Platform::mac;
    std::string name;

    bool operator==(const AppRef&) const = default;
};

} // namespace korvane
