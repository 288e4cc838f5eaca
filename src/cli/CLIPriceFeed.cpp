#include "cli/CLIPriceFeed.h"

#include "cli/CLIError.h"
#include "cli/CLIFormat.h"
#include "cli/CLIPriceFeedDecoder.h"
#include "models/DecodingError.h"
#include "models/PriceSeed.h"
#include "models/Storefront.h"
#include "models/UnicodeText.h"
#include "platform/StoreHosts.h"
#include "platform/TransportError.h"

#include <algorithm>

namespace korvane::CLIPriceFeed {

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(30);

CLIError noPublishedFile(const std::string& fileName)
{
    return CLIError(CLIError::Code::notFound, "No published price data at " + fileName + ".",
                    {trackedStorefrontsSuggestion()});
}

// The published history has no host of its own: without the address there is nothing to ask.
CLIError noPriceDataAddress()
{
    return CLIError(CLIError::Code::upstream,
                    "No price-data address is set: published price history is read only from the address in "
                    "KORVANE_PRICE_DATA_URL.",
                    {"Set KORVANE_PRICE_DATA_URL to the https address that publishes the price data, then run the "
                     "command again."});
}

CLIError documentTooLarge(const std::string& country)
{
    return CLIError(CLIError::Code::upstream,
                    "The published price data for '" + country + "' is larger than any real price file (over " +
                        std::to_string(PriceSeed::kMaxDocumentBytes / (1024 * 1024)) + " MB).");
}

std::string lastPathComponent(const std::string& url)
{
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

} // namespace

std::string trackedStorefrontsSuggestion()
{
    return "Tracked storefronts: " +
           CLICommands::joined(std::vector<std::string>(kTrackedStorefronts.begin(), kTrackedStorefronts.end()), ", ");
}

std::optional<std::string> baseURL()
{
    const auto hosts = StoreHosts::fromEnvironment();
    if (!hosts.priceDataBase) {
        return std::nullopt;
    }
    return *hosts.priceDataBase + std::string(kPublishedPath);
}

HttpClient::Options sessionOptions()
{
    HttpClient::Options options;
    options.idleTimeout = kRequestTimeout;
    options.maxBodyBytes = PriceSeed::kMaxDocumentBytes;
    return options;
}

std::string fetch(const HttpClient& session, const std::string& url)
{
    HttpResponse response = session.get(url);
    if (response.status == 404) {
        throw noPublishedFile(lastPathComponent(url));
    }
    if (!response.isSuccess()) {
        throw CLIError(CLIError::Code::upstream,
                       "The price data server returned HTTP " + std::to_string(response.status) + ".");
    }
    return std::move(response.body);
}

Histories histories(const HttpClient& session, const std::string& country)
{
    // Only a storefront code names a file: nothing typed can reach another path.
    const auto code = checkedStorefrontCode(country);
    const std::string fileName = "changes-" + (code ? *code : UnicodeText::lowercased(country)) + ".json.gz";
    const auto base = baseURL();
    if (!base) {
        throw noPriceDataAddress();
    }
    if (!code) {
        throw noPublishedFile(fileName);
    }
    std::string body;
    try {
        body = fetch(session, *base + fileName);
    } catch (const TransportError& error) {
        if (error.code() == TransportErrorCode::tooLarge) {
            throw documentTooLarge(country);
        }
        throw;
    }
    return readHistories(body, country);
}

Histories readHistories(std::string_view body, const std::string& country)
{
    if (body.size() > PriceSeed::kMaxDocumentBytes) {
        throw documentTooLarge(country);
    }
    ChangesDocument document;
    try {
        document = decodeChanges(body);
    } catch (const DecodingError&) {
        throw CLIError(CLIError::Code::upstream, "The published price data for '" + country + "' could not be read.");
    }
    if (document.schema > 1) {
        throw CLIError(CLIError::Code::upstream, "The price data is newer than this build understands.",
                       {"Update Korvane."});
    }
    if (document.storefrontCount == 0) {
        throw CLIError(CLIError::Code::notFound, "No price data published for '" + country + "'.");
    }
    for (auto& [trackId, history] : document.firstStorefront) {
        history.generatedAt = document.generatedAt;
    }
    return std::move(document.firstStorefront);
}

std::optional<double> History::lowestRecorded() const
{
    if (points.empty()) {
        return std::nullopt;
    }
    return std::min_element(points.begin(), points.end(),
                            [](const Point& a, const Point& b) { return a.price < b.price; })
        ->price;
}

std::optional<double> History::highestRecorded() const
{
    if (points.empty()) {
        return std::nullopt;
    }
    return std::max_element(points.begin(), points.end(),
                            [](const Point& a, const Point& b) { return a.price < b.price; })
        ->price;
}

std::optional<double> History::lastChange() const
{
    if (points.size() < 2) {
        return std::nullopt;
    }
    return points.back().price - points[points.size() - 2].price;
}

std::optional<double> History::lastChangePercent() const
{
    if (points.size() < 2) {
        return std::nullopt;
    }
    const double previous = points[points.size() - 2].price;
    if (!(previous > 0)) {
        return std::nullopt;
    }
    return (points.back().price - previous) / previous * 100;
}

} // namespace korvane::CLIPriceFeed
