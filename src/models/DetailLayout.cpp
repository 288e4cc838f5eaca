/*
 * Keeps the order and visibility of the detail page's sections and converts them to and from a
 * JSON string. Stored text passes through decode, which falls back to the default layout unless
 * both lists can be read, and then through the repairing constructor. That constructor is what
 * ensures that each section appears exactly once, so visibleSections and encoded can walk m_order
 * without checks.
 */
#include "models/DetailLayout.h"

#include "models/StrictJson.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvane {

namespace {

// Nothing unless the value is an array of strings; names of no section are dropped.
std::optional<std::vector<DetailSection>> sections(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        return std::nullopt;
    }
    std::vector<DetailSection> list;
    for (const auto& item : *found) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        if (const auto section = detailSectionFromRaw(item.get_ref<const std::string&>())) {
            list.push_back(*section);
        }
    }
    return list;
}

} // namespace

DetailLayout::DetailLayout()
    : m_order(kAllDetailSections.begin(), kAllDetailSections.end())
{}

DetailLayout::DetailLayout(std::vector<DetailSection> order, std::set<DetailSection> hidden)
    : m_hidden(std::move(hidden))
{
    for (const auto section : order) {
        if (std::find(m_order.begin(), m_order.end(), section) == m_order.end()) {
            m_order.push_back(section);
        }
    }
    // Walking the defaults in ascending order means all earlier sections are already present at
    // each index, so the insert position is never past the end. Given ratings, screenshots, the
    // loop puts featuredIn (index 1) between them and priceHistory (index 2) right after it.
    for (std::size_t index = 0; index < kAllDetailSections.size(); ++index) {
        const auto section = kAllDetailSections[index];
        if (std::find(m_order.begin(), m_order.end(), section) == m_order.end()) {
            m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_order.size())), section);
        }
    }
}

DetailLayout DetailLayout::decode(std::string_view text)
{
    if (text.empty()) {
        return DetailLayout();
    }
    const auto json = StrictJson::parseOrDiscarded(text);
    if (!json.is_object()) {
        return DetailLayout();
    }
    auto order = sections(json, "order");
    auto hidden = sections(json, "hidden");
    if (!order || !hidden) {
        return DetailLayout();
    }
    return DetailLayout(std::move(*order), std::set<DetailSection>(hidden->begin(), hidden->end()));
}

std::string DetailLayout::encoded() const
{
    // The ordered variant keeps keys as inserted, so "order" is written before "hidden"; plain
    // json would sort them by name.
    nlohmann::ordered_json json;
    json["order"] = nlohmann::ordered_json::array();
    for (const auto section : m_order) {
        json["order"].push_back(rawValue(section));
    }
    std::vector<std::string_view> hiddenNames;
    for (const auto section : m_hidden) {
        hiddenNames.push_back(rawValue(section));
    }
    // The set iterates in declaration order, so the names need their own sort to come out
    // alphabetically.
    std::sort(hiddenNames.begin(), hiddenNames.end());
    json["hidden"] = hiddenNames;
    return json.dump();
}

std::vector<DetailSection> DetailLayout::visibleSections() const
{
    std::vector<DetailSection> visible;
    for (const auto section : m_order) {
        if (!m_hidden.contains(section)) {
            visible.push_back(section);
        }
    }
    return visible;
}

} // namespace korvane
