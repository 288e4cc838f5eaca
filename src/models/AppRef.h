#pragma once

#include "models/Platform.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace korvane {

/// Names an app in one storefront: what a detail window is opened for, and what the main window
/// pushes to show a watched app. Two references are the same only when all four fields are.
struct AppRef
{
    std::int64_t trackId = 0;
    std::string country;
    Platform platform = Platform::mac;
    std::string name;

    bool operator==(const AppRef&) const = default;
};

/// {"trackId", "country", "platform", "name"}, the platform as its raw value.
nlohmann::json encodeAppRef(const AppRef& ref);

/// Reads the four keys, all required, and ignores any others; throws DecodingError naming the key
/// that is missing or of the wrong kind.
AppRef decodeAppRef(const nlohmann::json& object);

} // namespace korvane

template <>
struct std::hash<korvane::AppRef>
{
    std::size_t operator()(const korvane::AppRef& ref) const noexcept;
};
