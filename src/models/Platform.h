#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// The store platform an app or a search is meant for. The raw value is what records store.
enum class Platform
{
    mac,
    iphone,
    ipad,
};

inline constexpr std::array<Platform, 3> kAllPlatforms = {Platform::mac, Platform::iphone, Platform::ipad};

/// "mac", "iphone" or "ipad".
std::string_view rawValue(Platform platform);

/// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<Platform> platformFromRaw(std::string_view raw);

/// The accessor rule of persisted records: a raw text that matches no case reads as mac.
Platform platformFromStoredRaw(std::string_view raw);

/// The "entity" query value of a search: "macSoftware", "software" or "iPadSoftware".
std::string_view searchEntity(Platform platform);

// JSON form: the raw value as a text. Reading accepts exactly the three raw values and throws
// DecodingError on anything else.
void to_json(nlohmann::json& json, Platform platform);
void to_json(nlohmann::ordered_json& json, Platform platform);
void from_json(const nlohmann::json& json, Platform& platform);
void from_json(const nlohmann::ordered_json& json, Platform& platform);

} // namespace korvane
