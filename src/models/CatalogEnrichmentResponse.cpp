#include "models/CatalogEnrichmentResponse.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>

namespace korvane {

namespace {

using namespace StrictJson;
using EnrichmentResponse = CatalogEnrichmentResponse;

EnrichmentResponse::ReviewAttributes readReviewAttributes(const nlohmann::json& object)
{
    EnrichmentResponse::ReviewAttributes attributes;
    attributes.date = text(object, "date");
    attributes.rating = int32(object, "rating");
    attributes.review = text(object, "review");
    attributes.title = text(object, "title");
    attributes.userName = text(object, "userName");
    attributes.isEdited = boolean(object, "isEdited");
    if (const auto* response = CatalogJson::optionalObject(object, "developerResponse")) {
        attributes.developerResponse = EnrichmentResponse::ReviewAttributes::DeveloperResponse{
            text(*response, "body"), text(*response, "modified")};
    }
    return attributes;
}

EnrichmentResponse::RawVersion readVersion(const nlohmann::json& object)
{
    return {text(object, "versionDisplay"), text(object, "releaseDate"), text(object, "releaseNotes")};
}

std::optional<std::string> nestedText(const nlohmann::json& object, std::string_view key, std::string_view inner)
{
    const auto* nested = CatalogJson::optionalObject(object, key);
    return nested ? text(*nested, inner) : std::nullopt;
}

EnrichmentResponse::PlatformAttributes readPlatformAttributes(const nlohmann::json& object)
{
    EnrichmentResponse::PlatformAttributes attributes;
    attributes.versionHistory = CatalogJson::optionalList(object, "versionHistory", readVersion);
    attributes.editorialBadge = nestedText(object, "editorialBadgeInfo", "nameForDisplay");
    attributes.tagline = nestedText(object, "editorialNotes", "tagline");
    attributes.requirementsString = text(object, "requirementsString");
    attributes.runsOnAppleSilicon = boolean(object, "runsOnAppleSilicon");
    attributes.runsOnIntel = boolean(object, "runsOnIntel");
    attributes.requiresRosetta = boolean(object, "requiresRosetta");
    attributes.minimumMacOSVersion = text(object, "minimumMacOSVersion");
    attributes.isGameCenterEnabled = boolean(object, "isGameCenterEnabled");
    attributes.supportsGameController = boolean(object, "supportsGameController");
    attributes.hasSafariExtension = boolean(object, "hasSafariExtension");
    attributes.isSiriSupported = boolean(object, "isSiriSupported");
    attributes.isAppleWatchSupported = boolean(object, "isAppleWatchSupported");
    attributes.isXROSCompatible = boolean(object, "isXROSCompatible");
    return attributes;
}

EnrichmentResponse::Attributes readEnrichmentAttributes(const nlohmann::json& object)
{
    EnrichmentResponse::Attributes attributes;
    attributes.platformAttributes = CatalogJson::optionalMembers(object, "platformAttributes", readPlatformAttributes);
    if (const auto* rating = CatalogJson::optionalObject(object, "userRating")) {
        attributes.userRating = CatalogJson::UserRating::decode(*rating);
    }
    attributes.deviceFamilies = texts(object, "deviceFamilies");
    attributes.chartPosition = CatalogJson::ChartEntry::decodeIn(object);
    return attributes;
}

/// The "data" list of a relationship object such as "reviews": {"data": [...]}.
template <typename Read>
auto relationship(const nlohmann::json& object, std::string_view key, Read read)
    -> std::optional<std::vector<decltype(read(object))>>
{
    const auto* nested = CatalogJson::optionalObject(object, key);
    return nested ? CatalogJson::optionalList(*nested, "data", read) : std::nullopt;
}

EnrichmentResponse::Relationships readRelationships(const nlohmann::json& object)
{
    EnrichmentResponse::Relationships relationships;
    relationships.reviews = relationship(object, "reviews", EnrichmentResponse::ReviewEntry::decode);
    relationships.topInApps = relationship(object, "top-in-apps", RawInAppPurchase::decode);
    relationships.editorialItemIds =
        relationship(object, "related-editorial-items", [](const nlohmann::json& item) { return string(item, "id"); });
    return relationships;
}

EnrichmentResponse::Entry readEnrichmentEntry(const nlohmann::json& object)
{
    EnrichmentResponse::Entry entry;
    if (const auto* attributes = CatalogJson::optionalObject(object, "attributes")) {
        entry.attributes = readEnrichmentAttributes(*attributes);
    }
    if (const auto* relationships = CatalogJson::optionalObject(object, "relationships")) {
        entry.relationships = readRelationships(*relationships);
    }
    return entry;
}

std::string randomUuid()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    {
        const std::lock_guard lock(mutex);
        high = engine();
        low = engine();
    }
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL; // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;   // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

const std::vector<EnrichmentResponse::RawVersion>*
versionSource(const std::vector<std::pair<std::string, EnrichmentResponse::PlatformAttributes>>& platforms)
{
    for (const char* preferred : {"osx", "ios"}) {
        for (const auto& [key, attributes] : platforms) {
            if (key == preferred && attributes.versionHistory) {
                return &*attributes.versionHistory;
            }
        }
    }
    for (const auto& entry : platforms) {
        if (entry.second.versionHistory) {
            return &*entry.second.versionHistory;
        }
    }
    return nullptr;
}

const EnrichmentResponse::PlatformAttributes*
chosenPlatform(const std::vector<std::pair<std::string, EnrichmentResponse::PlatformAttributes>>& platforms)
{
    for (const char* preferred : {"osx", "ios"}) {
        for (const auto& [key, attributes] : platforms) {
            if (key == preferred) {
                return &attributes;
            }
        }
    }
    return platforms.empty() ? nullptr : &platforms.front().second;
}

std::vector<VersionEntry> versions(const std::vector<EnrichmentResponse::RawVersion>& raw)
{
    std::vector<VersionEntry> out;
    for (const auto& version : raw) {
        if (!version.versionDisplay || !version.releaseDate) {
            continue;
        }
        const auto date = EnrichmentResponse::parseDate(*version.releaseDate);
        if (!date) {
            continue;
        }
        out.push_back({*version.versionDisplay, *date, CatalogJson::trimmedNonEmpty(version.releaseNotes)});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const VersionEntry& a, const VersionEntry& b) { return a.releaseDate > b.releaseDate; });
    return out;
}

PlatformInfo platformInfo(const EnrichmentResponse::PlatformAttributes& chosen,
                          const EnrichmentResponse::Attributes& attributes)
{
    PlatformInfo info;
    info.requirements = chosen.requirementsString;
    info.deviceFamilies = attributes.deviceFamilies.value_or(std::vector<std::string>{});
    info.runsOnAppleSilicon = chosen.runsOnAppleSilicon;
    info.runsOnIntel = chosen.runsOnIntel;
    info.requiresRosetta = chosen.requiresRosetta;
    info.minimumMacOSVersion = chosen.minimumMacOSVersion;
    info.isGameCenterEnabled = chosen.isGameCenterEnabled;
    info.supportsGameController = chosen.supportsGameController;
    info.hasSafariExtension = chosen.hasSafariExtension;
    info.isSiriSupported = chosen.isSiriSupported;
    info.isAppleWatchSupported = chosen.isAppleWatchSupported;
    info.isXROSCompatible = chosen.isXROSCompatible;
    return info;
}

} // namespace

EnrichmentResponse::ReviewEntry EnrichmentResponse::ReviewEntry::decode(const nlohmann::json& object)
{
    ReviewEntry entry;
    entry.id = text(StrictJson::object(object, "review"), "id");
    if (const auto* attributes = CatalogJson::optionalObject(object, "attributes")) {
        entry.attributes = readReviewAttributes(*attributes);
    }
    return entry;
}

CatalogEnrichmentResponse CatalogEnrichmentResponse::decode(std::string_view json)
{
    const nlohmann::json document = parse(json);
    return {CatalogJson::list(StrictJson::object(document, "document"), "data", readEnrichmentEntry)};
}

AppEnrichment CatalogEnrichmentResponse::enrichment() const
{
    AppEnrichment result;
    if (data.empty()) {
        return result;
    }
    const Entry& entry = data.front();
    static const std::vector<std::pair<std::string, PlatformAttributes>> kNoPlatforms;
    const auto& platforms =
        entry.attributes && entry.attributes->platformAttributes ? *entry.attributes->platformAttributes : kNoPlatforms;
    if (const auto* source = versionSource(platforms)) {
        result.versions = versions(*source);
    }
    if (entry.relationships) {
        const Relationships& relationships = *entry.relationships;
        result.reviews = reviews(relationships.reviews.value_or(std::vector<ReviewEntry>{}));
        result.inAppPurchases =
            InAppPurchase::purchases(relationships.topInApps.value_or(std::vector<RawInAppPurchase>{}));
        result.editorialStoryIds = relationships.editorialItemIds.value_or(std::vector<std::string>{});
    }
    if (const auto* chosen = chosenPlatform(platforms)) {
        result.platform = platformInfo(*chosen, *entry.attributes);
        result.editorialBadge = chosen->editorialBadge;
        result.tagline = chosen->tagline;
    }
    if (entry.attributes) {
        if (entry.attributes->chartPosition) {
            result.chartPosition = entry.attributes->chartPosition->chartPosition();
        }
        if (entry.attributes->userRating) {
            result.rating = entry.attributes->userRating->rating();
        }
    }
    return result;
}

std::vector<AppReview> CatalogEnrichmentResponse::reviews(const std::vector<ReviewEntry>& entries)
{
    std::vector<AppReview> out;
    for (const auto& entry : entries) {
        if (!entry.attributes || !entry.attributes->review || entry.attributes->review->empty()) {
            continue;
        }
        const ReviewAttributes& attributes = *entry.attributes;
        AppReview review;
        review.id = entry.id ? *entry.id : randomUuid();
        review.title = attributes.title.value_or("");
        review.body = *attributes.review;
        review.rating = attributes.rating.value_or(0);
        review.userName = attributes.userName.value_or("");
        review.date = attributes.date ? parseDate(*attributes.date) : std::nullopt;
        review.isEdited = attributes.isEdited.value_or(false);
        if (attributes.developerResponse) {
            review.developerResponse = attributes.developerResponse->body;
            const auto& modified = attributes.developerResponse->modified;
            review.developerResponseDate = modified ? parseDate(*modified) : std::nullopt;
        }
        out.push_back(std::move(review));
    }
    return out;
}

std::optional<Date> CatalogEnrichmentResponse::parseDate(std::string_view text)
{
    if (auto date = parseIso8601(text, true)) {
        return date;
    }
    return parseUtcDay(text);
}

} // namespace korvane
