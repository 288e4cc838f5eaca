#include "models/CatalogReviewsPage.h"

#include "models/DecodingError.h"

#include <algorithm>

namespace korvane {

CatalogReviewsPage CatalogReviewsPage::decode(std::string_view json)
{
    const nlohmann::json document = StrictJson::parse(json);
    const nlohmann::json& top = StrictJson::object(document, "document");
    CatalogReviewsPage page;
    page.data = CatalogJson::optionalList(top, "data", CatalogEnrichmentResponse::ReviewEntry::decode);
    page.hasNext = StrictJson::text(top, "next").has_value();
    // Entries none of which holds a review are some other document (an app's, an error's): not a
    // page of no reviews.
    if (page.data && !page.data->empty() && std::none_of(page.data->begin(), page.data->end(), [](const auto& entry) {
            return entry.attributes && entry.attributes->review.has_value();
        })) {
        throw DecodingError(std::string(DecodingError::kUnreadableReply),
                            "no entry of the reviews page holds a review");
    }
    return page;
}

std::vector<AppReview> CatalogReviewsPage::reviews() const
{
    return data ? CatalogEnrichmentResponse::reviews(*data) : std::vector<AppReview>{};
}

} // namespace korvane
