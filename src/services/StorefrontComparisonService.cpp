/*
 * Asks the store for one app's price in storefront after storefront and keeps the result by track
 * id. A comparison first claims the service's single running slot, then chooses its storefronts,
 * gathers a row from each lookup and merges the rows into an earlier result when there is one. The
 * running flag, the progress text and the cache share one mutex, which is not held during lookups,
 * so the getters answer while a comparison waits on the network.
 */
#include "services/StorefrontComparisonService.h"

#include "platform/StoreError.h"
#include "platform/TransportError.h"

#include <algorithm>

namespace korvane {

namespace {

// U+1F3F3 U+FE0F, for a storefront the table does not know.
constexpr const char* kWhiteFlag = "\xF0\x9F\x8F\xB3\xEF\xB8\x8F";

// Changes the bytes a to z and nothing else, so the result does not depend on the locale: "gb"
// becomes "GB", and the bytes of a multi-byte UTF-8 character pass through unchanged.
std::string asciiUppercased(std::string text)
{
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

} // namespace

StorefrontComparisonService::ComparisonFailed::ComparisonFailed()
    : std::runtime_error("No storefront answered the comparison")
{}

// Delegates so that what() stays the same fixed sentence in both cases; the storefront's own words
// are held apart, in reason().
StorefrontComparisonService::ComparisonFailed::ComparisonFailed(std::string reason)
    : ComparisonFailed()
{
    m_reason = std::move(reason);
}

const std::vector<std::string>& StorefrontComparisonService::comparedStorefronts()
{
    static const std::vector<std::string> kCodes = {"us", "gb", "de", "fr", "ca", "au",
                                                    "jp", "in", "br", "tr", "ch", "kr"};
    return kCodes;
}

std::string StorefrontComparisonService::progressText(std::size_t n, std::size_t m)
{
    // n counts from 1, as the loop in compare does, so a full run of twelve ends at "Checking 12
    // of 12".
    return "Checking " + std::to_string(n) + " of " + std::to_string(m) + "\u2026";
}

Storefront StorefrontComparisonService::storefront(const std::string& code)
{
    const auto& all = Storefront::all();
    const auto found = std::find_if(all.begin(), all.end(), [&](const Storefront& s) { return s.code == code; });
    if (found != all.end()) {
        return *found;
    }
    return Storefront{code, asciiUppercased(code), kWhiteFlag};
}

StorefrontComparisonService::StorefrontComparisonService(ITunesClient& client, AppDatabase* store)
    : m_client(&client)
    , m_store(store)
{}

void StorefrontComparisonService::setObserver(Observer observer)
{
    const std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

bool StorefrontComparisonService::isComparing() const
{
    const std::lock_guard lock(m_mutex);
    return m_isComparing;
}

std::optional<std::string> StorefrontComparisonService::progress() const
{
    const std::lock_guard lock(m_mutex);
    return m_progress;
}

std::map<std::int64_t, StorefrontComparison> StorefrontComparisonService::cache() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can walk it while a comparison adds to the
    // cache.
    return m_cache;
}

std::vector<std::string> StorefrontComparisonService::codesToAsk(const std::optional<StorefrontComparison>& earlier,
                                                                 const std::string& country)
{
    std::vector<std::string> codes;
    // An earlier comparison narrows the list to its failed rows, and the country no longer
    // matters: with failures in "jp" and "kr", two storefronts are asked instead of twelve.
    if (earlier) {
        for (const StorefrontPrice& row : earlier->failedPrices()) {
            codes.push_back(row.storefront.code);
        }
        return codes;
    }
    codes = comparedStorefronts();
    // A country outside the fixed list goes in front and is asked first: "se" gives thirteen
    // codes, while "de" leaves the twelve in their usual order.
    if (std::find(codes.begin(), codes.end(), country) == codes.end()) {
        codes.insert(codes.begin(), country);
    }
    return codes;
}

StorefrontComparison StorefrontComparisonService::compare(std::int64_t trackId, const std::string& country,
                                                          const CancelToken& cancel)
{
    std::optional<StorefrontComparison> earlier;
    {
        // Reading the cache and claiming the slot happen under one lock. Were they apart, two
        // callers could both find the service free and both start.
        const std::lock_guard lock(m_mutex);
        if (const auto cached = m_cache.find(trackId); cached != m_cache.end()) {
            // A comparison without failed rows is answered from the cache, even while one for
            // another app is running.
            if (cached->second.failedPrices().empty()) {
                return cached->second;
            }
            earlier = cached->second;
        }
        if (m_isComparing) {
            return {};
        }
        // Set directly rather than through setComparing, which would lock the mutex this block
        // already holds. The observer is therefore told separately, after the block.
        m_isComparing = true;
    }
    if (m_observer.comparingChanged) {
        m_observer.comparingChanged(true);
    }

    const std::vector<std::string> codes = codesToAsk(earlier, country);
    std::vector<StorefrontPrice> prices;
    bool stopped = false;
    for (std::size_t n = 1; n <= codes.size() && !stopped; ++n) {
        // Checked before each lookup, so a cancel that arrives between two storefronts stops the
        // loop without another request.
        stopped = cancel.isCancelled();
        if (!stopped) {
            setProgress(progressText(n, codes.size()));
            stopped = !compareIn(codes[n - 1], trackId, cancel, prices);
        }
    }
    // A row without a failure counts as an answer, also when the storefront does not sell the app.
    const bool anyAnswered =
        std::any_of(prices.begin(), prices.end(), [](const StorefrontPrice& row) { return !row.failure; });
    // Throws just for a new comparison that ran to its end with failures alone. With an earlier
    // one there are rows worth returning, and a cancelled run proves nothing about the storefronts
    // it did not reach.
    if (!earlier && !anyAnswered && !stopped) {
        // The slot is released before the throw; otherwise later comparisons would find the
        // service busy and get an empty result.
        setComparing(false);
        setProgress(std::nullopt);
        const auto failed = std::find_if(prices.begin(), prices.end(),
                                         [](const StorefrontPrice& row) { return row.failure.has_value(); });
        throw ComparisonFailed(failed != prices.end() ? *failed->failure : std::string());
    }

    StorefrontComparison comparison{std::move(prices)};
    if (earlier) {
        // The rows asked again take the failed rows' places; a row not reached stays as it was.
        StorefrontComparison merged = *earlier;
        // Walks the earlier rows, so their order and number stay the same. If "jp" and "kr" had
        // failed and a cancel came after "jp", the "jp" row is replaced and "kr" keeps its old
        // failure, to be asked next time.
        for (StorefrontPrice& row : merged.prices) {
            const auto asked = std::find_if(comparison.prices.begin(), comparison.prices.end(),
                                            [&row](const StorefrontPrice& fresh) { return fresh.id() == row.id(); });
            if (asked != comparison.prices.end()) {
                row = *asked;
            }
        }
        comparison = std::move(merged);
    }
    {
        // Stored before the slot is released, so a caller that finds the service free again also
        // finds this result.
        const std::lock_guard lock(m_mutex);
        m_cache[trackId] = comparison;
    }
    if (m_observer.cacheChanged) {
        m_observer.cacheChanged(trackId);
    }
    setComparing(false);
    setProgress(std::nullopt);
    return comparison;
}

// Appends one row for a storefront that answered or failed, and none when cancelled. A failure
// still returns true, so one bad storefront does not end the comparison.
bool StorefrontComparisonService::compareIn(const std::string& code, std::int64_t trackId, const CancelToken& cancel,
                                            std::vector<StorefrontPrice>& prices)
{
    StorefrontPrice price;
    price.storefront = storefront(code);
    std::vector<ITunesApp> apps;
    try {
        apps = m_client->lookup({trackId}, code, cancel);
    } catch (const CancelledError&) {
        // Handlers are tried in order, so the two forms of cancellation must stand before the
        // general one, which would record a cancel as a failed storefront.
        return false;
    } catch (const TransportError& error) {
        if (error.code() == TransportErrorCode::cancelled) {
            return false;
        }
        price.failure = error.what();
        prices.push_back(std::move(price));
        return true;
    } catch (const std::exception& error) {
        // A storefront that could not be asked is not one that does not sell the app.
        price.failure = error.what();
        prices.push_back(std::move(price));
        return true;
    }
    // An empty answer still adds a row, with neither price nor failure: the storefront was reached
    // and has no such app, so it is not asked again.
    if (!apps.empty()) {
        const ITunesApp& app = apps.front();
        if (m_store) {
            try {
                m_store->recordApps({app}, code);
            } catch (const StoreError&) {
                // Recording a seen price never fails the comparison: the storefront answered, and
                // its price is shown though the library could not keep it.
            }
        }
        price.price = app.price;
        price.formattedPrice = app.formattedPrice;
        price.currency = app.currency;
        price.isAvailable = true;
    }
    prices.push_back(std::move(price));
    return true;
}

void StorefrontComparisonService::setComparing(bool comparing)
{
    {
        // The lock's scope ends before the observer is called. The mutex is not recursive, so an
        // observer that calls isComparing() would otherwise block on its own thread.
        const std::lock_guard lock(m_mutex);
        if (m_isComparing == comparing) {
            return;
        }
        m_isComparing = comparing;
    }
    if (m_observer.comparingChanged) {
        m_observer.comparingChanged(comparing);
    }
}

void StorefrontComparisonService::setProgress(std::optional<std::string> progress)
{
    {
        const std::lock_guard lock(m_mutex);
        // An unchanged text returns early, so clearing progress that is already clear notifies
        // nobody.
        if (m_progress == progress) {
            return;
        }
        m_progress = progress;
    }
    if (m_observer.progressChanged) {
        m_observer.progressChanged(progress);
    }
}

} // namespace korvane
