#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

/// One section of the app detail page. Declaration order is the page's default order.
enum class DetailSection
{
    screenshots,
    featuredIn,
    priceHistory,
    rankHistory,
    storefrontComparison,
    bundles,
    whatsNew,
    versionHistory,
    ratings,
    reviews,
    inAppPurchases,
    description,
    information,
    moreByDeveloper,
};

inline constexpr std::array<DetailSection, 14> kAllDetailSections = {
    DetailSection::screenshots, DetailSection::featuredIn,           DetailSection::priceHistory,
    DetailSection::rankHistory, DetailSection::storefrontComparison, DetailSection::bundles,
    DetailSection::whatsNew,    DetailSection::versionHistory,       DetailSection::ratings,
    DetailSection::reviews,     DetailSection::inAppPurchases,       DetailSection::description,
    DetailSection::information, DetailSection::moreByDeveloper,
};

/// The case name, which is also the section's identity and its stored form.
std::string_view rawValue(DetailSection section);

/// Exact, case-sensitive match of a raw value.
std::optional<DetailSection> detailSectionFromRaw(std::string_view raw);

std::string_view title(DetailSection section);

/// The name of the section's symbol image.
std::string_view symbolName(DetailSection section);

/// One sentence on what the section shows, for the settings page.
std::string_view summary(DetailSection section);

} // namespace korvane
