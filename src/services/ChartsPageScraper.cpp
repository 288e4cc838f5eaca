#include "services/ChartsPageScraper.h"

#include "models/Storefront.h"
#include "models/UnicodeText.h"
#include "models/Url.h"
#include "models/WholeNumber.h"
#include "platform/HttpCache.h"
#include "services/EmbeddedPageData.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using nlohmann::json;

HttpClient::Options pageOptions()
{
    HttpClient::Options options;
    options.idleTimeout = ChartsPageScraper::requestTimeout;
    options.headers = {{"User-Agent", std::string(ChartsPageScraper::userAgent)}};
    options.cache = HttpCache::shared();
    return options;
}

// The member when it is an array whose elements are all objects; a single other element disqualifies it.
const json* arrayOfObjects(const json& object, const char* key)
{
    const auto member = object.find(key);
    if (member == object.end() || !member->is_array()) {
        return nullptr;
    }
    for (const auto& element : *member) {
        if (!element.is_object()) {
            return nullptr;
        }
    }
    return &*member;
}

const json* objectMember(const json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_object() ? &*member : nullptr;
}

// Ids are written as decimal strings; a JSON number or any other text is skipped.
void appendIds(const json& elements, const char* key, std::vector<std::int64_t>& ids)
{
    for (const auto& element : elements) {
        const auto member = element.find(key);
        if (member == element.end() || !member->is_string()) {
            continue;
        }
        if (const auto id = parseWholeNumber(member->get_ref<const std::string&>())) {
            ids.push_back(*id);
        }
    }
}

const json* matchingSegment(const json& root, std::string_view pageName)
{
    const json* data = arrayOfObjects(root, "data");
    if (!data || data->empty()) {
        return nullptr;
    }
    const json* page = objectMember(data->front(), "data");
    const json* segments = page ? arrayOfObjects(*page, "segments") : nullptr;
    if (!segments) {
        return nullptr;
    }
    for (const auto& segment : *segments) {
        const auto chart = segment.find("chart");
        if (chart != segment.end() && chart->is_string() && chart->get_ref<const std::string&>() == pageName) {
            return &segment;
        }
    }
    return nullptr;
}

} // namespace

ChartsPageScraper::ChartsPageScraper()
    : ChartsPageScraper(StoreHosts::fromEnvironment())
{}

ChartsPageScraper::ChartsPageScraper(StoreHosts hosts)
    : m_hosts(std::move(hosts))
    , m_http(pageOptions())
{}

std::optional<std::string_view> ChartsPageScraper::chartPageName(ChartType chart)
{
    switch (chart) {
    case ChartType::topFree:
        return "top-free";
    case ChartType::topPaid:
        return "top-paid";
    case ChartType::topGrossing:
        break;
    }
    return std::nullopt;
}

std::optional<std::vector<std::int64_t>> ChartsPageScraper::chartIds(ChartType chart, Platform platform,
                                                                     const std::string& country,
                                                                     std::optional<std::int64_t> genreId,
                                                                     const CancelToken& cancel) const
{
    const auto pageName = chartPageName(chart);
    // The code goes into the path, so it must be two letters and nothing else.
    const auto code = checkedStorefrontCode(country);
    if (!pageName || !code) {
        return std::nullopt;
    }
    const std::string url = m_hosts.webBase + "/" + *code + "/" + std::string(rawValue(platform)) + "/charts/" +
                            std::to_string(genreId.value_or(allCategoriesGenreId));
    if (!isValidUrl(url)) {
        return std::nullopt;
    }
    try {
        const HttpResponse response = m_http.get(url, cancel);
        if (!response.isSuccess() || !UnicodeText::isValidUtf8(response.body)) {
            return std::nullopt;
        }
        return parseChartPage(response.body, *pageName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::int64_t>> ChartsPageScraper::parseChartPage(std::string_view page,
                                                                           std::string_view pageName)
{
    const auto block = EmbeddedPageData::serializedData(page);
    if (!block) {
        return std::nullopt;
    }
    const json root = json::parse(*block, nullptr, false);
    if (!root.is_object()) {
        return std::nullopt;
    }
    const json* segment = matchingSegment(root, pageName);
    if (!segment) {
        return std::nullopt;
    }
    std::vector<std::int64_t> ids;
    if (const json* shelves = arrayOfObjects(*segment, "shelves")) {
        for (const auto& shelf : *shelves) {
            if (const json* items = arrayOfObjects(shelf, "items")) {
                appendIds(*items, "adamId", ids);
            }
        }
    }
    const json* nextPage = objectMember(*segment, "nextPage");
    if (const json* remaining = nextPage ? arrayOfObjects(*nextPage, "remainingContent") : nullptr) {
        appendIds(*remaining, "id", ids);
    }
    if (ids.empty()) {
        return std::nullopt;
    }
    return ids;
}

} // namespace korvane
