#pragma once

#include "platform/CancelToken.h"
#include "platform/HttpClient.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// Reads an app's public product page for what the search service does not give: the Mac
/// screenshots, the description block as the page shows it and the bundles that contain the app.
/// Pages read are kept for the life of the instance; failures are not. Safe to call from several threads:
/// callers that ask for a page already being read wait for that one reading.
class StoreScraper
{
public:
    static constexpr const char* userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                                             "(KHTML, like Gecko) Version/17.0 Safari/605.1.15";

    struct ProductPage
    {
        /// Only https addresses.
        std::vector<std::string> screenshots;
        std::optional<std::string> descriptionBlock;
        /// First-seen order, no repeats.
        std::vector<std::int64_t> bundleIds;

        bool operator==(const ProductPage&) const = default;
    };

    /// The page body is not UTF-8 text, holds no embedded data block, or one nested too deep to read.
    /// Its text says so in the user's words, for the views that tell the failure.
    class UnreadablePage : public std::runtime_error
    {
    public:
        UnreadablePage();
    };

    /// The web host from KORVANE_WEB_URL or the default; throws std::invalid_argument for a bad override.
    StoreScraper();
    /// The store's web host, without a trailing "/".
    explicit StoreScraper(std::string webBase);

    /// Throws ITunesError (a bad storefront code, a status outside 2xx), TransportError, CancelledError
    /// and UnreadablePage. A caller that waited for another's reading gets its page or its failure;
    /// when that reading was cancelled, the caller reads the page itself.
    ProductPage productPage(std::int64_t id, const std::string& country, const CancelToken& cancel = CancelToken());

    /// The text between the page's data-block marker and the next "</script>", unchanged.
    static std::optional<std::string> serializedData(std::string_view page);
    static std::vector<std::string> screenshots(std::string_view page);
    static std::optional<std::string> descriptionBlock(std::string_view page);
    static std::vector<std::int64_t> bundleIds(std::string_view page);

    /// What the page's description block shows in front of the app's own description (the promotional
    /// text), or nothing.
    static std::optional<std::string> textBeforeDescription(const std::optional<std::string>& pageBlock,
                                                            const std::optional<std::string>& description);

private:
    /// A reading under way, shared by the callers that wait for it.
    struct Reading;

    ProductPage readPage(std::int64_t id, const std::string& country, const CancelToken& cancel);

    std::string m_webBase;
    HttpClient m_http;
    mutable std::mutex m_mutex;
    std::condition_variable m_readingEnded;
    std::map<std::string, ProductPage> m_cache;
    std::map<std::string, std::shared_ptr<Reading>> m_readings;
};

} // namespace korvane
