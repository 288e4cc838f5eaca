#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

/// The JSON data block that the store's web pages (product pages, chart pages) embed in a script element.
namespace korvane::EmbeddedPageData {

/// The text between the first `id="serialized-server-data">` and the next "</script>", verbatim;
/// nothing when either is missing.
std::optional<std::string_view> serializedData(std::string_view page);

/// The member `key` of an object when it is an object itself; nothing otherwise.
const nlohmann::json* objectMember(const nlohmann::json& object, std::string_view key);

/// The elements of the array under `key` that are objects, in order: one element of another type is
/// skipped, not taken as a sign of another layout. Empty when the member is missing or no array.
std::vector<const nlohmann::json*> objectsIn(const nlohmann::json& object, std::string_view key);

} // namespace korvane::EmbeddedPageData
