#include "models/CatalogReviewsPage.h"

namespace korvane {

CatalogReviewsPage CatalogReviewsPage::decode(std::string_view json)
{
    const nlohmann::json document = StrictJson::parse(json);
    const nlohmann::json& top = StrictJson::object(document, "document");
    CatalogReviewsPage page;
    page.data = CatalogJson::optionalList(top, "data", CatalogEnrichmentResponse::ReviewEntry::decode);
    page.hasNext = StrictJson::text(top, "next").has_value();
    return page;
}

std::vector<AppReview> CatalogReviewsPage::reviews() const
{
    return data ? CatalogEnrichmentResponse::reviews(*data) : std::vector<AppReview>{};
}

} // namespace korvane
