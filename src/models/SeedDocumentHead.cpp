/*
 * Reads a document's schema number, generation time and storefront list through the StrictJson
 * helpers; without a "generatedAt" text, that field keeps its initial value.
 */
#include "models/SeedDocumentHead.h"

#include "models/StrictJson.h"

namespace korvane {

SeedDocumentHead SeedDocumentHead::read(const nlohmann::json& document)
{
    StrictJson::object(document, "document");
    SeedDocumentHead head;
    head.schema = StrictJson::integer(document, "schema");
    if (const auto text = StrictJson::text(document, "generatedAt")) {
        head.generatedAt = parseIso8601(*text);
    }
    head.storefronts = StrictJson::optionalArray(document, "storefronts");
    return head;
}

} // namespace korvane
