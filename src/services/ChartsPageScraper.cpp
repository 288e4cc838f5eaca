/*
 * Reads the app ids of a store chart from the JSON embedded in the chart's web page. readChartIds
 * checks its input, fetches the page and passes the body to readChartPage, which takes out the
 * data block, parses it and has idsInChartData collect the ids. An empty optional means that there
 * is no such chart to list, while an exception means that the page could not be had or read.
 * chartIds and parseChartPage are the forms for callers that do not need this difference.
 */
#include "services/ChartsPageScraper.h"

#include "models/DecodingError.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"
#include "models/UnicodeText.h"
#include "models/Url.h"
#include "models/WholeNumber.h"
#include "platform/HttpCache.h"
#include "services/EmbeddedPageData.h"
#include "services/ITunesError.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using nlohmann::json;

// Built in a function so that m_http can be constructed complete in the initializer list. The
// cache is the shared one, not one per scraper.
HttpClient::Options pageOptions()
{
    HttpClient::Options options;
    options.idleTimeout = ChartsPageScraper::requestTimeout;
    options.headers = {{"User-Agent", std::string(ChartsPageScraper::userAgent)}};
    options.cache = HttpCache::shared();
    return options;
}

using EmbeddedPageData::objectMember;
using EmbeddedPageData::objectsIn;

// Ids are written as decimal strings; a JSON number or any other text is skipped. A chart holds no
// more than ChartsPageScraper::maxIds apps, so a page listing more costs no more lookups.
void appendIds(const std::vector<const json*>& elements, const char* key, std::vector<std::int64_t>& ids)
{
    for (const json* element : elements) {
        // The limit counts what earlier calls put into `ids` as well, so it holds for the shelves
        // and the remaining content together.
        if (ids.size() >= ChartsPageScraper::maxIds) {
            return;
        }
        const auto member = element->find(key);
        if (member == element->end() || !member->is_string()) {
            continue;
        }
        if (const auto id = parseWholeNumber(member->get_ref<const std::string&>())) {
            ids.push_back(*id);
        }
    }
}

// Follows data[0].data.segments and returns the first segment whose "chart" equals the page name,
// or null when a level is missing. The pointer leads into `root`, which must outlive it.
const json* matchingSegment(const json& root, std::string_view pageName)
{
    const auto data = objectsIn(root, "data");
    const json* page = data.empty() ? nullptr : objectMember(*data.front(), "data");
    if (!page) {
        return nullptr;
    }
    for (const json* segment : objectsIn(*page, "segments")) {
        const auto chart = segment->find("chart");
        if (chart != segment->end() && chart->is_string() && chart->get_ref<const std::string&>() == pageName) {
            return segment;
        }
    }
    return nullptr;
}

// The shelves come first and the remaining content after them, which keeps the page's order:
// shelves with 11 and 12 and remaining content with 13 give 11, 12, 13. The two lists keep the id
// under different keys.
std::optional<std::vector<std::int64_t>> idsInChartData(const json& root, std::string_view pageName)
{
    const json* segment = matchingSegment(root, pageName);
    if (!segment) {
        return std::nullopt;
    }
    std::vector<std::int64_t> ids;
    for (const json* shelf : objectsIn(*segment, "shelves")) {
        appendIds(objectsIn(*shelf, "items"), "adamId", ids);
    }
    if (const json* nextPage = objectMember(*segment, "nextPage")) {
        appendIds(objectsIn(*nextPage, "remainingContent"), "id", ids);
    }
    // A segment without a usable id counts as no chart, so a returned list has at least one id.
    if (ids.empty()) {
        return std::nullopt;
    }
    return ids;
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
    // There is no default label, so a compiler can warn when a new chart type has no case here.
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
    try {
        // Every std::exception, from a failing status to an unreadable page, becomes an empty
        // result; readChartIds is the call that tells them apart.
        return readChartIds(chart, platform, country, genreId, cancel);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::int64_t>> ChartsPageScraper::readChartIds(ChartType chart, Platform platform,
                                                                         const std::string& country,
                                                                         std::optional<std::int64_t> genreId,
                                                                         const CancelToken& cancel) const
{
    const auto pageName = chartPageName(chart);
    // The code goes into the path, so it must be two letters and nothing else.
    const auto code = checkedStorefrontCode(country);
    // A chart without a page name or a bad country code ends here, before any request.
    if (!pageName || !code) {
        return std::nullopt;
    }
    // The chart type is not part of the address: the free and paid charts of one genre are read
    // from the same page, and the page name picks the segment afterwards.
    const std::string url = m_hosts.webBase + "/" + *code + "/" + std::string(rawValue(platform)) + "/charts/" +
                            std::to_string(genreId.value_or(allCategoriesGenreId));
    if (!isValidUrl(url)) {
        return std::nullopt;
    }
    const HttpResponse response = m_http.get(url, cancel);
    // The store has no such page: it lists no chart, as a page without the chart's segment.
    if (response.status == 404) {
        return std::nullopt;
    }
    if (!response.isSuccess()) {
        // Thrown rather than returned as empty, so that a store failure is not taken for a chart
        // that does not exist.
        throw ITunesError::httpStatus(static_cast<int>(response.status));
    }
    return readChartPage(response.body, *pageName);
}

std::optional<std::vector<std::int64_t>> ChartsPageScraper::parseChartPage(std::string_view page,
                                                                           std::string_view pageName)
{
    try {
        // Just the decoding failure is turned into an empty result; other exceptions pass through.
        return readChartPage(page, pageName);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::int64_t>> ChartsPageScraper::readChartPage(std::string_view page,
                                                                          std::string_view pageName)
{
    // The encoding is checked before the page is searched, and a page that is not valid UTF-8 is
    // treated like one without chart data. The block is a view, so the text behind it must last
    // until it is parsed.
    const auto block =
        UnicodeText::isValidUtf8(page) ? EmbeddedPageData::serializedData(page) : std::optional<std::string_view>();
    if (!block) {
        throw DecodingError::reading("The store's chart page", DecodingError("it holds no chart data"));
    }
    const json root = StrictJson::parseOrDiscarded(*block);
    // This also catches text that is not JSON, since a discarded value is not an object.
    if (!root.is_object()) {
        throw DecodingError::reading("The store's chart page", DecodingError("its chart data is not a JSON object"));
    }
    // The ids are copied out as numbers, so nothing in the result refers to `root` once it is
    // gone.
    return idsInChartData(root, pageName);
}

} // namespace korvane
