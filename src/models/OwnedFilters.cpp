/*
 * Narrows the My Apps list by six criteria and a search text, all of which an app must pass.
 * `apply` prepares the search text once and hands it to `matches` for each app, which stops at the
 * first failed test. The tables tie each filter case to its raw text and serve both directions, so
 * writing and reading a filter value cannot drift apart.
 */
#include "models/OwnedFilters.h"

#include "models/EnumTable.h"
#include "models/UnicodeText.h"

#include <array>
#include <cstdint>

namespace korvane {

namespace {

using F = OwnedFilters;

// Changing a raw text here makes ownedStatusFilterFromRaw refuse the old one. A new case needs its
// own row and a larger array size.
constexpr std::array<EnumRow<F::StatusFilter>, 4> kStatus = {{
    {F::StatusFilter::all, "all", ""},
    {F::StatusFilter::updates, "updates", ""},
    {F::StatusFilter::installed, "installed", ""},
    {F::StatusFilter::notInstalled, "notInstalled", ""},
}};

// `matches` compares "scanned" and "manual" with literals of its own, so these two texts must
// change together with those.
constexpr std::array<EnumRow<F::SourceFilter>, 3> kSource = {{
    {F::SourceFilter::any, "any", ""},
    {F::SourceFilter::scanned, "scanned", ""},
    {F::SourceFilter::manual, "manual", ""},
}};

constexpr std::array<EnumRow<F::PlatformFilter>, 4> kPlatform = {{
    {F::PlatformFilter::any, "any", ""},
    {F::PlatformFilter::mac, "mac", ""},
    {F::PlatformFilter::iphone, "iphone", ""},
    {F::PlatformFilter::ipad, "ipad", ""},
}};

constexpr std::array<EnumRow<F::PriceKind>, 3> kPrice = {{
    {F::PriceKind::any, "any", ""},
    {F::PriceKind::free, "free", ""},
    {F::PriceKind::paid, "paid", ""},
}};

constexpr std::array<EnumRow<F::SizeFilter>, 5> kSize = {{
    {F::SizeFilter::any, "any", ""},
    {F::SizeFilter::over100MB, "over100MB", ""},
    {F::SizeFilter::over500MB, "over500MB", ""},
    {F::SizeFilter::over1GB, "over1GB", ""},
    {F::SizeFilter::over5GB, "over5GB", ""},
}};

// Sizes are in decimal units, so 1 GB is 1,000,000,000 bytes. The 5 GB value does not fit in 32
// bits, hence the 64-bit result. `matches` skips the call for `any`.
std::int64_t threshold(F::SizeFilter size)
{
    switch (size) {
    case F::SizeFilter::over100MB:
        return 100'000'000;
    case F::SizeFilter::over500MB:
        return 500'000'000;
    case F::SizeFilter::over1GB:
        return 1'000'000'000;
    case F::SizeFilter::over5GB:
        return 5'000'000'000;
    case F::SizeFilter::any:
        break;
    }
    return 0;
}

// Updates are judged by the two versions, but installed and notInstalled by the path alone. An app
// with a version and no path therefore counts as not installed.
bool passesStatus(const OwnedApp& app, F::StatusFilter status)
{
    switch (status) {
    case F::StatusFilter::all:
        return true;
    case F::StatusFilter::updates:
        return app.hasUpdate();
    case F::StatusFilter::installed:
        return app.installedPath.has_value();
    case F::StatusFilter::notInstalled:
        return !app.installedPath.has_value();
    }
    return true;
}

bool passesPlatform(const OwnedApp& app, F::PlatformFilter platform)
{
    switch (platform) {
    case F::PlatformFilter::any:
        return true;
    case F::PlatformFilter::mac:
        return app.platform() == Platform::mac;
    case F::PlatformFilter::iphone:
        return app.platform() == Platform::iphone;
    case F::PlatformFilter::ipad:
        return app.platform() == Platform::ipad;
    }
    return true;
}

// An app whose price is unknown passes neither free nor paid. The price tested is the one from
// when the app was added.
bool passesPrice(const OwnedApp& app, F::PriceKind price)
{
    switch (price) {
    case F::PriceKind::any:
        return true;
    case F::PriceKind::free:
        return app.priceWhenAdded && *app.priceWhenAdded == 0;
    case F::PriceKind::paid:
        return app.priceWhenAdded && *app.priceWhenAdded > 0;
    }
    return true;
}

// Expects `prepared` in lower case already. The fields are joined by single spaces, so a search
// can run across them: name "Notes" and seller "Acme" match "notes acme". A missing seller leaves
// two spaces between name and bundle id.
bool passesSearch(const OwnedApp& app, std::string_view prepared)
{
    if (prepared.empty()) {
        return true;
    }
    std::string haystack = app.name + " " + app.sellerName.value_or("") + " " + app.bundleId.value_or("");
    return UnicodeText::lowercased(haystack).find(prepared) != std::string::npos;
}

} // namespace

std::vector<OwnedApp> OwnedFilters::apply(const std::vector<OwnedApp>& apps, std::string_view searchText) const
{
    // A search of nothing but whitespace trims to empty and so filters nothing out.
    std::string prepared = UnicodeText::lowercased(UnicodeText::trimmed(searchText));
    std::vector<OwnedApp> kept;
    for (const OwnedApp& app : apps) {
        if (matches(app, prepared)) {
            kept.push_back(app);
        }
    }
    return kept;
}

// The search comes last because it builds and lower-cases a new string for each app that reaches
// it.
bool OwnedFilters::matches(const OwnedApp& app, std::string_view preparedSearch) const
{
    if (!passesStatus(app, status)) {
        return false;
    }
    // A stored source other than "scanned" counts as manual here, even an unknown text.
    if (source != SourceFilter::any && (app.isManual() ? "manual" : "scanned") != rawValue(source)) {
        return false;
    }
    if (!passesPlatform(app, platform) || !passesPrice(app, price)) {
        return false;
    }
    // The whole name must match exactly, including case. An app without a seller fails whenever a
    // developer is chosen.
    if (developer && app.sellerName != developer) {
        return false;
    }
    // The limit itself passes: with over100MB, 100,000,000 bytes is kept and 99,999,999 is not. An
    // unknown size fails every limit.
    if (size != SizeFilter::any && !(app.installedSizeBytes && *app.installedSizeBytes >= threshold(size))) {
        return false;
    }
    return passesSearch(app, preparedSearch);
}

std::string_view rawValue(OwnedFilters::StatusFilter value)
{
    return enumRow(kStatus, value).raw;
}

std::string_view rawValue(OwnedFilters::SourceFilter value)
{
    return enumRow(kSource, value).raw;
}

std::string_view rawValue(OwnedFilters::PlatformFilter value)
{
    return enumRow(kPlatform, value).raw;
}

std::string_view rawValue(OwnedFilters::PriceKind value)
{
    return enumRow(kPrice, value).raw;
}

std::string_view rawValue(OwnedFilters::SizeFilter value)
{
    return enumRow(kSize, value).raw;
}

std::optional<OwnedFilters::StatusFilter> ownedStatusFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kStatus, raw);
}

std::optional<OwnedFilters::SourceFilter> ownedSourceFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kSource, raw);
}

std::optional<OwnedFilters::PlatformFilter> ownedPlatformFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kPlatform, raw);
}

std::optional<OwnedFilters::PriceKind> ownedPriceKindFromRaw(std::string_view raw)
{
    return enumFromRaw(kPrice, raw);
}

std::optional<OwnedFilters::SizeFilter> ownedSizeFilterFromRaw(std::string_view raw)
{
    return enumFromRaw(kSize, raw);
}

// Each comparison adds 1, so status `updates` with price `paid` gives 2. The search text is not
// counted, and a developer that is set counts even if its text is empty.
int OwnedFilters::activeCount() const
{
    return int(status != StatusFilter::all) + int(source != SourceFilter::any) + int(platform != PlatformFilter::any) +
           int(price != PriceKind::any) + int(developer.has_value()) + int(size != SizeFilter::any);
}

} // namespace korvane
