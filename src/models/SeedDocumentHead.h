#pragma once

#include "models/Date.h"
#include "models/StrictJson.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace korvane {

/// The top-level members that the price-history document and the manifest share.
struct SeedDocumentHead
{
    std::int64_t schema = 0;
    /// Absent when missing or not an internet date-time in whole seconds (that is no error).
    std::optional<Date> generatedAt;
    /// The "storefronts" array; null when the member is missing or null.
    const nlohmann::json* storefronts = nullptr;

    /// Throws DecodingError for a document that is not an object, a missing or non-integer
    /// schema, a non-string generatedAt or a storefronts member that is not an array.
    static SeedDocumentHead read(const nlohmann::json& document);
};

/// Decodes either seed document from JSON text, reading each storefront element with the given reader.
template <typename Document, typename ReadStorefront>
Document decodeSeedDocument(std::string_view json, ReadStorefront readStorefront)
{
    const auto parsed = StrictJson::parse(json);
    const auto head = SeedDocumentHead::read(parsed);
    Document document;
    document.schema = head.schema;
    document.generatedAt = head.generatedAt;
    if (head.storefronts != nullptr) {
        document.storefronts.reserve(head.storefronts->size());
        for (const auto& storefront : *head.storefronts) {
            document.storefronts.push_back(readStorefront(storefront));
        }
    }
    return document;
}

} // namespace korvane
