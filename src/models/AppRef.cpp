/*
 * Converts an app reference to JSON and back, and hashes it for use as a key in unordered
 * containers. Both directions must agree on the four key names.
 */
#include "models/AppRef.h"

#include "models/HashValues.h"
#include "models/StrictJson.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace korvane {

nlohmann::json encodeAppRef(const AppRef& ref)
{
    return {{"trackId", ref.trackId},
            {"country", ref.country},
            {"platform", std::string(rawValue(ref.platform))},
            {"name", ref.name}};
}

AppRef decodeAppRef(const nlohmann::json& value)
{
    const auto& object = StrictJson::object(value, "app reference");
    AppRef ref;
    // The first key that fails ends the read with its own error, so no half-filled reference is
    // returned.
    ref.trackId = StrictJson::integer(object, "trackId");
    ref.country = StrictJson::storefrontCode(object, "country");
    ref.platform = StrictJson::member(object, "platform").get<Platform>();
    ref.name = StrictJson::string(object, "name");
    return ref;
}

} // namespace korvane

std::size_t std::hash<korvane::AppRef>::operator()(const korvane::AppRef& ref) const noexcept
{
    // Hashes the same four fields that operator== compares, so equal references get equal hashes.
    return korvane::hashValues(ref.trackId, ref.country, korvane::rawValue(ref.platform), ref.name);
}
