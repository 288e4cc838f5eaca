/*
 * Reads App Store product pages and takes Mac screenshots, a description and bundle ids from the
 * JSON embedded in them. productPage answers from m_cache, waits for a reading of the same key
 * already under way, or starts one through readPage, so that callers on several threads share one
 * request. m_mutex guards the cache, the running readings and their state, but is not held during
 * the request. The static readers run the same shelf functions on a page's text, without network
 * or cache.
 */
#include "services/StoreScraper.h"

#include "models/CatalogJson.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"
#include "models/TextMetrics.h"
#include "models/UnicodeText.h"
#include "models/WholeNumber.h"
#include "platform/HttpCache.h"
#include "platform/StoreHosts.h"
#include "platform/UrlPolicy.h"
#include "services/EmbeddedPageData.h"
#include "services/ITunesError.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

// Counted in grapheme clusters, not bytes. Matching only this much of a description still finds it
// where the two texts differ further on.
constexpr std::size_t kProbeCharacters = 120;

HttpClient::Options sessionOptions()
{
    HttpClient::Options options;
    options.idleTimeout = std::chrono::seconds(25);
    options.headers = {{"User-Agent", StoreScraper::userAgent}};
    options.cache = HttpCache::shared();
    return options;
}

using EmbeddedPageData::objectMember;
using EmbeddedPageData::objectsIn;

/// The parsed data block of a page; a discarded value when there is none or it cannot be read.
nlohmann::json pageDocument(std::string_view page)
{
    const auto block = EmbeddedPageData::serializedData(page);
    return block ? StrictJson::parseOrDiscarded(*block) : nlohmann::json(nlohmann::json::value_t::discarded);
}

/// The page's shelves by name: data[0].data.shelfMapping of the embedded block.
const nlohmann::json* shelfMapping(const nlohmann::json& document)
{
    // The result points into `document`, so callers keep the parsed page in a named variable for
    // as long as they use the shelves.
    const auto data = objectsIn(document, "data");
    const nlohmann::json* inner = data.empty() ? nullptr : objectMember(*data.front(), "data");
    return inner ? objectMember(*inner, "shelfMapping") : nullptr;
}

// The search resumes after the inserted text, so a replacement is not itself searched. `from` must
// not be empty, or the loop would match forever.
std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> screenshotsIn(const nlohmann::json& shelves)
{
    std::vector<std::string> out;
    for (const auto& [name, shelf] : shelves.items()) {
        // Keys come in sorted order, so of several shelves with this prefix the alphabetically
        // first is read, even if it yields no address.
        if (name.rfind("product_media_mac", 0) != 0) {
            continue;
        }
        for (const nlohmann::json* item : objectsIn(shelf, "items")) {
            const nlohmann::json* screenshot = objectMember(*item, "screenshot");
            if (screenshot == nullptr) {
                continue;
            }
            const auto found = screenshot->find("template");
            if (found == screenshot->end() || !found->is_string()) {
                continue;
            }
            std::string url = found->get<std::string>();
            // Fills in the address template: "{w}x{h}{c}.{f}" becomes "1280x800bb.webp".
            for (const auto& [placeholder, value] :
                 {std::pair{"{w}", "1280"}, {"{h}", "800"}, {"{c}", "bb"}, {"{f}", "webp"}}) {
                url = replacedAll(std::move(url), placeholder, value);
            }
            if (auto https = CatalogJson::httpsUrl(url)) {
                out.push_back(std::move(*https));
            }
        }
        break; // one media shelf is read
    }
    return out;
}

std::optional<std::string> descriptionIn(const nlohmann::json& shelves)
{
    const nlohmann::json* shelf = objectMember(shelves, "description");
    const auto items = shelf ? objectsIn(*shelf, "items") : std::vector<const nlohmann::json*>{};
    // Only the first item is looked at, and an empty text counts as no description.
    const nlohmann::json* paragraph = items.empty() ? nullptr : objectMember(*items.front(), "paragraph");
    if (paragraph == nullptr) {
        return std::nullopt;
    }
    const auto text = paragraph->find("text");
    if (text == paragraph->end() || !text->is_string() || text->get<std::string>().empty()) {
        return std::nullopt;
    }
    return text->get<std::string>();
}

std::vector<std::int64_t> bundleIdsIn(const nlohmann::json& shelves)
{
    std::vector<std::int64_t> out;
    const nlohmann::json* shelf = objectMember(shelves, "bundleParents");
    for (const nlohmann::json* item : shelf ? objectsIn(*shelf, "items") : std::vector<const nlohmann::json*>{}) {
        const auto adamId = item->find("adamId");
        // Ids are taken only as JSON strings; an item with a number here is skipped.
        if (adamId == item->end() || !adamId->is_string()) {
            continue;
        }
        const auto id = parseWholeNumber(adamId->get<std::string>());
        // Repeats are dropped and the first place kept: "12", "7", "12" gives 12, 7.
        if (id && std::find(out.begin(), out.end(), *id) == out.end()) {
            out.push_back(*id);
        }
    }
    return out;
}

} // namespace

StoreScraper::UnreadablePage::UnreadablePage()
    : std::runtime_error("The app's page on the App Store could not be read.")
{}

StoreScraper::StoreScraper()
    : StoreScraper(StoreHosts::fromEnvironment().webBase)
{}

StoreScraper::StoreScraper(std::string webBase)
    : m_webBase(std::move(webBase))
    , m_http(sessionOptions())
{}

// The state of one page request, shared by the caller that makes it and those waiting for it. It
// is read and written under m_mutex, and `ended` is set once, by `finish`.
struct StoreScraper::Reading
{
    bool ended = false;
    bool cancelled = false;
    std::exception_ptr failure;
};

StoreScraper::ProductPage StoreScraper::productPage(std::int64_t id, const std::string& country,
                                                    const CancelToken& cancel)
{
    // One page per app and storefront, such as "42-us"; the country goes in as the caller wrote
    // it.
    const std::string key = std::to_string(id) + "-" + country;
    auto reading = std::make_shared<Reading>();
    {
        // Held from the cache lookup until the new reading is registered; otherwise two callers
        // could both find nothing running and both send the request.
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (const auto found = m_cache.find(key); found != m_cache.end()) {
                return found->second;
            }
            const auto running = m_readings.find(key);
            if (running == m_readings.end()) {
                break;
            }
            // This own reference keeps the state alive after `finish` has erased it from
            // m_readings.
            const std::shared_ptr<Reading> other = running->second;
            // The wait wakes now and then to see whether this caller gave up.
            while (!other->ended) {
                cancel.throwIfCancelled();
                m_readingEnded.wait_for(lock, std::chrono::milliseconds(50));
            }
            // A real failure is passed on to every waiter. After a success the next turn of the
            // loop finds the page in the cache; after a cancelled reading it finds neither page
            // nor reading, so the first waiter to get the lock becomes the reader.
            if (other->failure && !other->cancelled) {
                std::rethrow_exception(other->failure);
            }
        }
        m_readings[key] = reading;
    }
    // Must run on both outcomes, or waiters would stay in their loop and the key would remain
    // taken. Failures are not cached, so a later call asks again.
    const auto finish = [&](std::exception_ptr failure, bool cancelled) {
        const std::lock_guard lock(m_mutex);
        reading->ended = true;
        reading->failure = std::move(failure);
        reading->cancelled = cancelled;
        m_readings.erase(key);
        m_readingEnded.notify_all();
    };
    try {
        ProductPage page = readPage(id, country, cancel);
        {
            // The page is stored before `finish` wakes the waiters; in the other order one could
            // find no page and request it again.
            const std::lock_guard lock(m_mutex);
            m_cache[key] = page;
        }
        finish(nullptr, false);
        return page;
    } catch (...) {
        // A reading its caller gave up says nothing about the page; the waiters read it themselves.
        finish(std::current_exception(), cancel.isCancelled());
        throw;
    }
}

StoreScraper::ProductPage StoreScraper::readPage(std::int64_t id, const std::string& country, const CancelToken& cancel)
{
    const auto code = checkedStorefrontCode(country);
    // A rejected country leaves the address empty and throws invalidURL before anything is sent.
    const std::string url = code ? m_webBase + "/" + *code + "/app/id" + std::to_string(id) : std::string();
    if (!code || !UrlPolicy::isFetchable(url)) {
        throw ITunesError::invalidURL();
    }
    const HttpResponse response = m_http.get(url, cancel);
    if (!response.isSuccess()) {
        throw ITunesError::httpStatus(static_cast<int>(response.status));
    }
    const auto block =
        UnicodeText::isValidUtf8(response.body) ? EmbeddedPageData::serializedData(response.body) : std::nullopt;
    // A block nested deeper than any page is no data the page could be read from, not an empty page.
    if (!block || StrictJson::nestsTooDeep(*block)) {
        throw UnreadablePage();
    }
    // The block is cut and parsed once for all three readers.
    const nlohmann::json document = StrictJson::parseOrDiscarded(*block);
    ProductPage page;
    // A block without shelves gives a page with empty fields, not an error, and productPage caches
    // it like any other.
    if (const nlohmann::json* shelves = shelfMapping(document)) {
        page = {screenshotsIn(*shelves), descriptionIn(*shelves), bundleIdsIn(*shelves)};
    }
    return page;
}

std::optional<std::string> StoreScraper::serializedData(std::string_view page)
{
    const auto block = EmbeddedPageData::serializedData(page);
    return block ? std::optional<std::string>(*block) : std::nullopt;
}

std::vector<std::string> StoreScraper::screenshots(std::string_view page)
{
    const nlohmann::json document = pageDocument(page);
    const nlohmann::json* shelves = shelfMapping(document);
    return shelves ? screenshotsIn(*shelves) : std::vector<std::string>{};
}

std::optional<std::string> StoreScraper::descriptionBlock(std::string_view page)
{
    const nlohmann::json document = pageDocument(page);
    const nlohmann::json* shelves = shelfMapping(document);
    return shelves ? descriptionIn(*shelves) : std::nullopt;
}

std::vector<std::int64_t> StoreScraper::bundleIds(std::string_view page)
{
    const nlohmann::json document = pageDocument(page);
    const nlohmann::json* shelves = shelfMapping(document);
    return shelves ? bundleIdsIn(*shelves) : std::vector<std::int64_t>{};
}

std::optional<std::string> StoreScraper::textBeforeDescription(const std::optional<std::string>& pageBlock,
                                                               const std::optional<std::string>& description)
{
    if (!pageBlock || !description) {
        return std::nullopt;
    }
    const std::string_view block = UnicodeText::trimmed(*pageBlock);
    const std::string_view own = UnicodeText::trimmed(*description);
    // Text can only stand before the description if the block is the longer of the two.
    if (block.empty() || own.empty() || graphemeCount(own) >= graphemeCount(block)) {
        return std::nullopt;
    }
    const std::string probe = graphemePrefix(own, kProbeCharacters);
    const std::size_t at = block.find(probe);
    // At 0 the block opens with the description, so nothing precedes it. For the block "Now 50%
    // off. Draw anything." and the description "Draw anything." the match is at 13, and "Now 50%
    // off." is returned.
    if (at == std::string_view::npos || at == 0) {
        return std::nullopt;
    }
    const std::string_view before = UnicodeText::trimmed(block.substr(0, at));
    return before.empty() ? std::nullopt : std::optional<std::string>(before);
}

} // namespace korvane
