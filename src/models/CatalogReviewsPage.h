#pragma once

#include "models/CatalogEnrichmentResponse.h"

#include <string_view>

namespace korvane {

/// One page of an app's reviews from the catalog (CatalogJson: a bad element is skipped).
struct CatalogReviewsPage
{
    std::optional<std::vector<CatalogEnrichmentResponse::ReviewEntry>> data;
    /// Whether the page names a next one ("next" present, whatever it holds).
    bool hasNext = false;

    /// Throws DecodingError, also for entries none of which holds a review.
    static CatalogReviewsPage decode(std::string_view json);

    std::vector<AppReview> reviews() const;
};

} // namespace korvane
