/*
 * Checks and narrows values read from catalog JSON before they reach the app's own types. Decoding
 * keeps what the document says, so a rating count of 0 survives it; rating() and chartPosition()
 * decide afterwards whether the fields amount to a result. A member of the wrong type throws,
 * whereas an unusable value just yields nothing.
 */
#include "models/CatalogJson.h"

#include "models/UnicodeText.h"
#include "models/Url.h"

namespace korvane::CatalogJson {

const nlohmann::json* optionalObject(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = StrictJson::optionalMember(object, key);
    if (value != nullptr && !value->is_object()) {
        StrictJson::fail(key, "an object");
    }
    return value;
}

std::optional<std::string> httpsUrl(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const auto url = Url::parse(*text);
    if (!url || url->scheme != "https") {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const std::string_view trimmed = UnicodeText::trimmed(*text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // Copied so that the caller gets a string of its own and not a view that depends on the
    // argument's lifetime.
    return std::string(trimmed);
}

UserRating UserRating::decode(const nlohmann::json& object)
{
    return {StrictJson::number(object, "value"), StrictJson::int32(object, "ratingCount"),
            StrictJson::int32s(object, "ratingCountList")};
}

std::optional<AppRating> UserRating::rating() const
{
    // A value of 4.5 with a count of 0 gives nothing; with a count of 12 it gives a rating, even
    // if ratingCountList is missing.
    if (!value || !ratingCount || *ratingCount <= 0) {
        return std::nullopt;
    }
    return AppRating{*value, *ratingCount, ratingCountList};
}

std::optional<ChartEntry> ChartEntry::decodeIn(const nlohmann::json& attributes)
{
    const nlohmann::json* positions = optionalObject(attributes, "chartPositions");
    const nlohmann::json* entry = positions ? optionalObject(*positions, "appStore") : nullptr;
    if (entry == nullptr) {
        return std::nullopt;
    }
    return ChartEntry{StrictJson::text(*entry, "chart"), StrictJson::text(*entry, "genreName"),
                      StrictJson::int32(*entry, "position"), StrictJson::text(*entry, "chartLink")};
}

std::optional<ChartPosition> ChartEntry::chartPosition() const
{
    if (!chart || !position || *position <= 0) {
        return std::nullopt;
    }
    // A link that is not https is dropped on its own, and the position is still returned.
    return ChartPosition{*chart, genreName, *position, httpsUrl(chartLink)};
}

} // namespace korvane::CatalogJson
