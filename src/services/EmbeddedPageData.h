#pragma once

#include <optional>
#include <string_view>

/// The JSON data block that the store's web pages (product pages, chart pages) embed in a script element.
namespace korvane::EmbeddedPageData {

/// The text between the first `id="serialized-server-data">` and the next "</script>", verbatim;
/// nothing when either is missing.
std::optional<std::string_view> serializedData(std::string_view page);

} // namespace korvane::EmbeddedPageData
