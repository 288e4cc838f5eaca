/*
 * Gives each platform filter its stored text, label and symbol, and reads stored text back. Both
 * directions use one table, so what rawValue writes dealPlatformFromRaw can read.
 */
#include "models/DealPlatform.h"

namespace korvane {

namespace {

constexpr std::array<EnumRow<DealPlatform>, 3> kDealPlatformRows = {{
    {DealPlatform::all, "all", "All Platforms"},
    {DealPlatform::mac, "mac", "Mac"},
    {DealPlatform::phone, "phone", "iPhone & iPad"},
}};

// Stops the build when the rows and kAllDealPlatforms differ in cases or order; enumRow would
// otherwise answer a missing case with the first row.
static_assert(enumCases(kDealPlatformRows) == kAllDealPlatforms);

} // namespace

std::string_view rawValue(DealPlatform platform)
{
    return enumRow(kDealPlatformRows, platform).raw;
}

std::string_view label(DealPlatform platform)
{
    return enumRow(kDealPlatformRows, platform).label;
}

std::string_view symbolName(DealPlatform platform)
{
    switch (platform) {
    case DealPlatform::all:
        return "square.stack.3d.up";
    case DealPlatform::mac:
        return "macwindow";
    case DealPlatform::phone:
        return "iphone.gen3";
    }
    return {};
}

std::optional<DealPlatform> dealPlatformFromRaw(std::string_view raw)
{
    return enumFromRaw(kDealPlatformRows, raw);
}

DealPlatform storedDealPlatform(const std::optional<std::string>& raw)
{
    return raw ? dealPlatformFromRaw(*raw).value_or(DealPlatform::all) : DealPlatform::all;
}

} // namespace korvane
