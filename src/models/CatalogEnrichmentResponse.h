#pragma once

#include "models/AppEnrichment.h"
#include "models/CatalogJson.h"
#include "models/RawInAppPurchase.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// The catalog's app-details document. A member of another type fails the list element that holds it,
/// which is skipped (CatalogJson); outside any list it rejects the whole document.
struct CatalogEnrichmentResponse
{
    struct ReviewAttributes
    {
        struct DeveloperResponse
        {
            std::optional<std::string> body;
            std::optional<std::string> modified;
        };

        std::optional<std::string> date;
        std::optional<int> rating;
        std::optional<std::string> review;
        std::optional<std::string> title;
        std::optional<std::string> userName;
        std::optional<bool> isEdited;
        std::optional<DeveloperResponse> developerResponse;
    };

    /// One review, in the app details and in the review pages alike.
    struct ReviewEntry
    {
        std::optional<std::string> id;
        std::optional<ReviewAttributes> attributes;

        static ReviewEntry decode(const nlohmann::json& object);
    };

    struct RawVersion
    {
        std::optional<std::string> versionDisplay;
        std::optional<std::string> releaseDate;
        std::optional<std::string> releaseNotes;
    };

    struct PlatformAttributes
    {
        std::optional<std::vector<RawVersion>> versionHistory;
        /// "editorialBadgeInfo"."nameForDisplay".
        std::optional<std::string> editorialBadge;
        /// "editorialNotes"."tagline".
        std::optional<std::string> tagline;
        std::optional<std::string> requirementsString;
        std::optional<bool> runsOnAppleSilicon;
        std::optional<bool> runsOnIntel;
        std::optional<bool> requiresRosetta;
        std::optional<std::string> minimumMacOSVersion;
        std::optional<bool> isGameCenterEnabled;
        std::optional<bool> supportsGameController;
        std::optional<bool> hasSafariExtension;
        std::optional<bool> isSiriSupported;
        std::optional<bool> isAppleWatchSupported;
        std::optional<bool> isXROSCompatible;
    };

    struct Attributes
    {
        /// By platform key ("osx", "ios", …), in the key order of the document reader.
        std::optional<std::vector<std::pair<std::string, PlatformAttributes>>> platformAttributes;
        std::optional<CatalogJson::UserRating> userRating;
        std::optional<std::vector<std::string>> deviceFamilies;
        std::optional<CatalogJson::ChartEntry> chartPosition;
    };

    struct Relationships
    {
        std::optional<std::vector<ReviewEntry>> reviews;
        std::optional<std::vector<RawInAppPurchase>> topInApps;
        std::optional<std::vector<std::string>> editorialItemIds;
    };

    struct Entry
    {
        std::optional<Attributes> attributes;
        std::optional<Relationships> relationships;
    };

    std::vector<Entry> data;

    /// Throws DecodingError for malformed JSON or a document of another shape.
    static CatalogEnrichmentResponse decode(std::string_view json);

    /// The enrichment of the first entry; the empty enrichment when there is none. Never fails.
    AppEnrichment enrichment() const;

    /// Reviews with a non-empty body, in order; a review without id gets a fresh random UUID.
    static std::vector<AppReview> reviews(const std::vector<ReviewEntry>& entries);

    /// A catalog date: internet date-time, with or without fractional seconds, or a bare day (00:00 UTC).
    static std::optional<Date> parseDate(std::string_view text);
};

} // namespace korvane
