#pragma once

#include "models/AppFlags.h"
#include "models/StrictJson.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Readers shared by the catalog's strictly decoded answers, on top of StrictJson: a member that is
/// missing or null is absent, a member of another type fails the whole document.
namespace korvane::CatalogJson {

/// The member when it is an object; nothing when missing or null; throws for any other type.
const nlohmann::json* optionalObject(const nlohmann::json& object, std::string_view key);

/// Every element read with `read`; one bad element fails the whole list (and so the document).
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
        out.push_back(read(StrictJson::object(element, key)));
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
