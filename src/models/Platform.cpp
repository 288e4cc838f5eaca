/*
 * Converts a platform to and from its raw text, its search entity and its JSON form. Parsing
 * compares against what rawValue itself returns, so writing and reading share one spelling. Both
 * JSON types read through one template, which throws on a text that platformFromStoredRaw would
 * turn into mac.
 */
#include "models/Platform.h"

#include "models/DecodingError.h"

#include <nlohmann/json.hpp>

namespace korvane {

namespace {

template <typename Json>
Platform platformFromJson(const Json& json)
{
    if (!json.is_string()) {
        throw DecodingError("platform: expected a text");
    }
    // A reference into the JSON value, so the text is not copied. The type check has to come
    // first, as get_ref throws the library's own error on another type.
    const auto& text = json.template get_ref<const typename Json::string_t&>();
    const auto platform = platformFromRaw(text);
    if (!platform) {
        throw DecodingError("platform: unknown value \"" + text + "\"");
    }
    return *platform;
}

} // namespace

std::string_view rawValue(Platform platform)
{
    switch (platform) {
    case Platform::mac:
        return "mac";
    case Platform::iphone:
        return "iphone";
    case Platform::ipad:
        return "ipad";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "mac";
}

std::optional<Platform> platformFromRaw(std::string_view raw)
{
    // A platform left out of kAllPlatforms could be written but not read back.
    for (Platform platform : kAllPlatforms) {
        if (rawValue(platform) == raw) {
            return platform;
        }
    }
    return std::nullopt;
}

Platform platformFromStoredRaw(std::string_view raw)
{
    return platformFromRaw(raw).value_or(Platform::mac);
}

std::string_view searchEntity(Platform platform)
{
    switch (platform) {
    case Platform::mac:
        return "macSoftware";
    case Platform::iphone:
        return "software";
    case Platform::ipad:
        return "iPadSoftware";
    }
    return "software";
}

void to_json(nlohmann::json& json, Platform platform)
{
    json = std::string(rawValue(platform));
}

void to_json(nlohmann::ordered_json& json, Platform platform)
{
    json = std::string(rawValue(platform));
}

void from_json(const nlohmann::json& json, Platform& platform)
{
    platform = platformFromJson(json);
}

void from_json(const nlohmann::ordered_json& json, Platform& platform)
{
    platform = platformFromJson(json);
}

} // namespace korvane
