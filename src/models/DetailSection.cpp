/*
 * Holds the stored name, title, symbol and summary of every detail page section in one constexpr
 * table. The accessors all go through texts, which uses the enum value as the row index, and
 * detailSectionFromRaw searches the same table in the other direction. The rows must therefore
 * stay in step with the enum's declaration order.
 */
#include "models/DetailSection.h"

namespace korvane {

namespace {

struct SectionTexts
{
    // This text is what DetailLayout stores. After a rename, the old name in a saved layout is no
    // longer recognised and is dropped, so the section returns to its default place and is no
    // longer hidden.
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
    std::string_view summary;
};

// One row per section, in declaration order.
constexpr std::array<SectionTexts, 14> kSections = {{
    {"screenshots", "Screenshots", "photo.on.rectangle", "The app's screenshots, click to view full size."},
    {"featuredIn", "Featured by Apple", "rosette",
     "Apple's editorial stories that feature this app. Costs one extra request per app."},
    {"priceHistory", "Price History", "chart.line.uptrend.xyaxis",
     "The price chart built from prices Korvane has recorded."},
    {"rankHistory", "Chart Rank History", "chart.bar.fill",
     "How the app's position in its category chart has moved, from ranks Korvane has recorded."},
    {"storefrontComparison", "Price by Storefront", "globe", "Compare this app's price across storefronts, on demand."},
    {"bundles", "Also Included In", "shippingbox",
     "Mac bundles that sell this app together with others, and what they cost. Costs two extra requests for an "
     "app that is in a bundle, and none for one that isn't."},
    {"whatsNew", "What's New", "sparkles", "Release notes for the current version."},
    {"versionHistory", "Version History", "clock.arrow.circlepath", "Up to 25 past releases with their notes."},
    {"ratings", "Ratings", "star", "Average rating and the 1\u2605\u20135\u2605 breakdown."},
    {"reviews", "Reviews", "text.bubble", "Customer reviews with developer replies."},
    {"inAppPurchases", "In-App Purchases", "cart", "In-app purchases and subscription pricing."},
    {"description", "Description", "text.alignleft", "The developer's full description."},
    {"information", "Information", "info.circle", "Seller, size, category, languages, compatibility."},
    {"moreByDeveloper", "More by This Developer", "square.grid.2x2",
     "Other apps by the same developer. Costs two extra requests per app."},
}};

// screenshots is 0 and takes the first row, ratings is 8 and takes the ninth. A row out of place
// would give sections each other's texts without any error, as nothing compares the table with the
// enum; at() only throws for an index past the last row.
const SectionTexts& texts(DetailSection section)
{
    return kSections.at(static_cast<std::size_t>(section));
}

} // namespace

std::string_view rawValue(DetailSection section)
{
    return texts(section).raw;
}

std::optional<DetailSection> detailSectionFromRaw(std::string_view raw)
{
    // Relies on kAllDetailSections listing every section: one left out there could be written by
    // rawValue but never read back.
    for (const auto section : kAllDetailSections) {
        if (texts(section).raw == raw) {
            return section;
        }
    }
    return std::nullopt;
}

std::string_view title(DetailSection section)
{
    return texts(section).title;
}

std::string_view symbolName(DetailSection section)
{
    return texts(section).symbol;
}

std::string_view summary(DetailSection section)
{
    return texts(section).summary;
}

} // namespace korvane
