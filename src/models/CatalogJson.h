#pragma once

#include "models/AppFlags.h"
#include "models/DecodingError.h"
#include "models/StrictJson.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Readers shared by the catalog's answers, on top of StrictJson: a member that is missing or null is
/// absent, a member of another type fails the element that holds it (or the document at its top).
namespace korvane::CatalogJson {

/// The member when it is an object; nothing when missing or null; throws for any other type.
const nlohmann::json* optionalObject(const nlohmann::json& object, std::string_view key);

/// Every element that reads with `read`, in order. An element that fails to decode (not an object, or
/// a bad member) is skipped and the others kept: one bad offer or record from the store must not
/// cost the whole answer. A member that is not an array still fails the document.
template <typename Read>
auto optionalList(const nlohmann::json& object, std::string_view key, Read read)
    -> std::optional<std::vector<decltype(read(object))>>
{
    const nlohmann::json* array = StrictJson::optionalArray(object, key);
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<decltype(read(object))> out;
    out.reserve(array->size());
    for (const auto& element : *array) {
        try {
            out.push_back(read(StrictJson::object(element, key)));
        } catch (const DecodingError&) {
        }
    }
    return out;
}

/// The members of an object keyed by name (such as "platformAttributes"), each read with `read`;
/// a member that fails to decode is skipped like a bad list element.
template <typename Read>
auto optionalMembers(const nlohmann::json& object, std::string_view key, Read read)
    -> std::optional<std::vector<std::pair<std::string, decltype(read(object))>>>
{
    const nlohmann::json* members = optionalObject(object, key);
    if (members == nullptr) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, decltype(read(object))>> out;
    for (const auto& [name, value] : members->items()) {
        try {
            out.emplace_back(name, read(StrictJson::object(value, name)));
        } catch (const DecodingError&) {
        }
    }
    return out;
}

template <typename Read>
auto list(const nlohmann::json& object, std::string_view key, Read read) -> std::vector<decltype(read(object))>
{
    auto out = optionalList(object, key, read);
    if (!out) {
        StrictJson::fail(key, "an array");
    }
    return std::move(*out);
}

/// An address from store data, kept only when it is a valid https URL.
std::optional<std::string> httpsUrl(const std::optional<std::string>& text);

/// The text without white space and line breaks at either end; nothing when that leaves it empty.
std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text);

/// The "userRating" object of the catalog's app documents.
struct UserRating
{
    std::optional<double> value;
    std::optional<int> ratingCount;
    std::optional<std::vector<int>> ratingCountList;

    static UserRating decode(const nlohmann::json& object);
    /// Only a rating with a value and a count above 0 is one.
    std::optional<AppRating> rating() const;
};

/// The "chartPositions"."appStore" object of the catalog's app documents.
struct ChartEntry
{
    std::optional<std::string> chart;
    std::optional<std::string> genreName;
    std::optional<int> position;
    std::optional<std::string> chartLink;

    /// The "appStore" entry of a "chartPositions" object.
    static std::optional<ChartEntry> decodeIn(const nlohmann::json& attributes);
    /// Only an entry with a chart id and a position of 1 or more is a position.
    std::optional<ChartPosition> chartPosition() const;
};

} // namespace korvane::CatalogJson
