/*
 * Holds one constant table per search filter, pairing each enum case with its raw text and its
 * label, and answers lookups in both directions from it. The `rawValue` and `label` overloads go
 * from a case to its row, and the `FromRaw` functions go from raw text back to a case, so an
 * edited raw text changes both directions at once. `periodSeconds` and `limitBytes` turn a case
 * into the number to compare against, with nothing standing for no limit.
 */
#include "models/FilterCriteria.h"

#include "models/Date.h"
#include "models/EnumTable.h"

namespace korvane {

namespace {

constexpr std::array<EnumRow<PriceFilter>, 3> kPriceRows = {{
    {PriceFilter::any, "any", "Any Price"},
    {PriceFilter::free, "free", "Free"},
    {PriceFilter::paid, "paid", "Paid"},
}};

constexpr std::array<EnumRow<UpdatedFilter>, 5> kUpdatedRows = {{
    {UpdatedFilter::any, "any", "Any Time"},
    {UpdatedFilter::month, "month", "Last Month"},
    {UpdatedFilter::sixMonths, "sixMonths", "Last 6 Months"},
    {UpdatedFilter::year, "year", "Last Year"},
    {UpdatedFilter::twoYears, "twoYears", "Last 2 Years"},
}};

constexpr std::array<EnumRow<SizeFilter>, 4> kSizeRows = {{
    {SizeFilter::any, "any", "Any Size"},
    {SizeFilter::under100MB, "under100MB", "Under 100 MB"},
    {SizeFilter::under500MB, "under500MB", "Under 500 MB"},
    {SizeFilter::under2GB, "under2GB", "Under 2 GB"},
}};

constexpr std::array<EnumRow<PurchaseFilter>, 7> kPurchaseRows = {{
    {PurchaseFilter::any, "any", "Any"},
    {PurchaseFilter::hasSubscription, "hasSubscription", "Has subscription"},
    {PurchaseFilter::noSubscription, "noSubscription", "No subscription"},
    {PurchaseFilter::hasInAppPurchases, "hasInAppPurchases", "Has in-app purchases"},
    {PurchaseFilter::noInAppPurchases, "noInAppPurchases", "No in-app purchases"},
    {PurchaseFilter::buyOutright, "buyOutright", "Can buy outright"},
    {PurchaseFilter::subscriptionOnly, "subscriptionOnly", "Subscription only"},
}};

constexpr std::array<EnumRow<ArchitectureFilter>, 3> kArchitectureRows = {{
    {ArchitectureFilter::any, "any", "Any"},
    {ArchitectureFilter::appleSilicon, "appleSilicon", "Apple silicon native"},
    {ArchitectureFilter::needsRosetta, "needsRosetta", "Needs Rosetta"},
}};

// These checks tie each table to the matching `kAll` array in the header, in content and in order.
// A case added to only one of the two stops the build, but a case added to the enum alone is not
// noticed here.
static_assert(enumCases(kPriceRows) == kAllPriceFilters);
static_assert(enumCases(kUpdatedRows) == kAllUpdatedFilters);
static_assert(enumCases(kSizeRows) == kAllSizeFilters);
static_assert(enumCases(kPurchaseRows) == kAllPurchaseFilters);
static_assert(enumCases(kArchitectureRows) == kAllArchitectureFilters);

} // namespace

std::string_view rawValue(PriceFilter value)
{
    return enumRow(kPriceRows, value).raw;
}

std::string_view rawValue(UpdatedFilter value)
{
    return enumRow(kUpdatedRows, value).raw;
}

std::string_view rawValue(SizeFilter value)
{
    return enumRow(kSizeRows, value).raw;
}

std::string_view rawValue(PurchaseFilter value)
{
    return enumRow(kPurchaseRows, value).raw;
}

std::string_view rawValue(ArchitectureFilter value)
{
    return enumRow(kArchitectureRows, value).raw;
}

std::string_view label(PriceFilter value)
{
    return enumRow(kPriceRows, value).label;
}

std::string_view label(UpdatedFilter value)
{
    return enumRow(kUpdatedRows, value).label;
}

std::string_view label(SizeFilter value)
{
    return enumRow(kSizeRows, value).label;
}

std::string_view label(PurchaseFilter value)
{
    return enumRow(kPurchaseRows, value).label;
}

std::string_view label(ArchitectureFilter value)
{
    return enumRow(kArchitectureRows, value).label;
}

// The text "any" is a row like the others, so it gives `PriceFilter::any`; an empty optional means
// that the text matched no row.
std::optional<PriceFilter> priceFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kPriceRows, raw);
}

std::optional<UpdatedFilter> updatedFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kUpdatedRows, raw);
}

std::optional<SizeFilter> sizeFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kSizeRows, raw);
}

std::optional<PurchaseFilter> purchaseFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kPurchaseRows, raw);
}

std::optional<ArchitectureFilter> architectureFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kArchitectureRows, raw);
}

// `any` gives an empty optional rather than zero, which would read as a limit that hardly a
// version could meet.
std::optional<double> periodSeconds(UpdatedFilter value)
{
    switch (value) {
    case UpdatedFilter::any:
        return std::nullopt;
    case UpdatedFilter::month:
        return 30 * kSecondsPerDay;
    case UpdatedFilter::sixMonths:
        // Half of the 365 days used for a year, rounded down from 182.5.
        return 182 * kSecondsPerDay;
    case UpdatedFilter::year:
        return 365 * kSecondsPerDay;
    case UpdatedFilter::twoYears:
        // Twice 365 days, with no leap day counted.
        return 730 * kSecondsPerDay;
    }
    // Reached only by a value outside the enum, which is then treated as no limit. The switch has
    // no default label, so compilers can warn when a new case is not handled.
    return std::nullopt;
}

std::optional<std::int64_t> limitBytes(SizeFilter value)
{
    switch (value) {
    case SizeFilter::any:
        return std::nullopt;
    case SizeFilter::under100MB:
        // 100 × 1000 × 1000 bytes; the binary reading would be 104,857,600.
        return 100'000'000;
    case SizeFilter::under500MB:
        return 500'000'000;
    case SizeFilter::under2GB:
        return 2'000'000'000;
    }
    return std::nullopt;
}

} // namespace korvane
