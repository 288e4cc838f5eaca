/*
 * Cuts the JSON text out of a page and picks members out of parsed JSON, answering an unexpected
 * shape with an empty result. The text is a view into the page and the members are pointers into
 * the caller's tree, so both are usable only while their source lives unchanged.
 */
#include "services/EmbeddedPageData.h"

namespace korvane::EmbeddedPageData {

std::optional<std::string_view> serializedData(std::string_view page)
{
    static constexpr std::string_view kStart = R"(id="serialized-server-data">)";
    static constexpr std::string_view kEnd = "</script>";
    const auto start = page.find(kStart);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto blockStart = start + kStart.size();
    // The search begins behind the marker, so a script closed earlier in the page cannot end the
    // block.
    const auto end = page.find(kEnd, blockStart);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return page.substr(blockStart, end - blockStart);
}

const nlohmann::json* objectMember(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto member = object.find(key);
    return member != object.end() && member->is_object() ? &*member : nullptr;
}

std::vector<const nlohmann::json*> objectsIn(const nlohmann::json& object, std::string_view key)
{
    std::vector<const nlohmann::json*> out;
    // A value that is no object yields end() here, so the next test covers it together with a
    // missing key.
    const auto member = object.is_object() ? object.find(key) : object.end();
    if (member == object.end() || !member->is_array()) {
        return out;
    }
    for (const auto& element : *member) {
        if (element.is_object()) {
            out.push_back(&element);
        }
    }
    return out;
}

} // namespace korvane::EmbeddedPageData
