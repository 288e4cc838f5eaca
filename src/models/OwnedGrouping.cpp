/*
 * Gives each app the heading of its section and puts headings in order. The fallback headings from
 * groupTitle are recognised in headingOrder by their opening words, so the two must be changed
 * together.
 */
#include "models/OwnedGrouping.h"

#include "models/EnumTable.h"
#include "models/RecordRules.h"
#include "models/UserLocale.h"

#include <array>

namespace korvane {

namespace {

constexpr std::array<EnumRow<OwnedGrouping>, 4> kGroupingRows = {{
    {OwnedGrouping::none, "none", ""},
    {OwnedGrouping::category, "category", ""},
    {OwnedGrouping::developer, "developer", ""},
    {OwnedGrouping::platform, "platform", ""},
}};

// Only the beginning is tested, so a real developer whose name starts with "Unknown" is listed
// among the fallbacks too.
bool isSpecial(std::string_view heading)
{
    return heading.starts_with("Uncategorised") || heading.starts_with("Unknown");
}

} // namespace

std::string_view rawValue(OwnedGrouping grouping)
{
    return enumRow(kGroupingRows, grouping).raw;
}

std::optional<OwnedGrouping> ownedGroupingFromRaw(std::string_view raw)
{
    return enumFromRaw(kGroupingRows, raw);
}

std::optional<std::string> groupTitle(OwnedGrouping grouping, const OwnedApp& app)
{
    switch (grouping) {
    case OwnedGrouping::none:
        return std::nullopt;
    case OwnedGrouping::category:
        return app.primaryGenreName.value_or("Uncategorised");
    case OwnedGrouping::developer:
        return app.sellerName.value_or("Unknown Developer");
    case OwnedGrouping::platform:
        return RecordRules::platformTitle(app.platform());
    }
    return std::nullopt;
}

bool headingOrder(std::string_view a, std::string_view b)
{
    bool specialA = isSpecial(a);
    bool specialB = isSpecial(b);
    // With a = "Utilities" and b = "Uncategorised" only b is special, so the result is true and a
    // comes first. Two special headings fall through to the localized order.
    if (specialA != specialB) {
        return specialB;
    }
    return UserLocale::localizedStandardCompare(a, b) < 0;
}

} // namespace korvane
