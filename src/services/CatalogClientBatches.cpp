/*
 * Answers questions about many apps at once by sending the catalog lists of at most 50 ids and
 * merging the replies. Bundles, Mac availability and purchases go chunk by chunk, while a flags
 * call sends a single request at most. Bundles and flags look in their cache first and write to it
 * after a readable reply; m_mutex guards both steps and is free during the request between them.
 * Mac availability and purchases are asked anew on each call. A reply that cannot be read becomes
 * a DecodingError naming that reply, except in a lenient flags call, which falls back on what the
 * cache held.
 */
#include "models/CatalogBundleResponse.h"
#include "models/CatalogJson.h"
#include "models/CatalogListResponse.h"
#include "models/CatalogPurchasesResponse.h"
#include "models/DecodingError.h"
#include "models/StrictJson.h"
#include "models/WholeNumber.h"
#include "services/CatalogAddress.h"
#include "services/CatalogClient.h"
#include "services/Chunked.h"
#include "services/ITunesError.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

// The chunked calls split by this number, so 120 ids make requests of 50, 50 and 20; readFlags
// cuts its list to it instead.
constexpr std::ptrdiff_t kIdsPerRequest = 50;

/// The app-list address of the catalog with a literal query; only ids and fixed words go into it.
std::optional<std::string> appsAddress(const std::string& webBase, const std::string& country,
                                       const std::vector<std::int64_t>& ids, std::string_view tail)
{
    // The tail is appended as it stands, right after the ids, so a caller must start it with "&"
    // and encode whatever needs encoding.
    return CatalogAddress::checked(CatalogAddress::catalogBase(webBase, country),
                                   "/apps?ids=" + CatalogAddress::joined(ids) + std::string(tail));
}

bool isMacCompatible(const nlohmann::json& attributes)
{
    // The type is checked before get<bool>(), which throws for another JSON type; a missing or
    // non-boolean attribute counts as not compatible.
    const auto found = attributes.find("isIOSBinaryMacOSCompatible");
    return found != attributes.end() && found->is_boolean() && found->get<bool>();
}

bool hasMacBuild(const nlohmann::json& attributes)
{
    // The presence of the "osx" key decides, whatever its value.
    const auto found = attributes.find("platformAttributes");
    return found != attributes.end() && found->is_object() && found->contains("osx");
}

/// The "data" objects of an untyped answer; nothing when the answer has another shape.
const nlohmann::json* dataObjects(const nlohmann::json& document)
{
    // A discarded parse result is not an object either, so text that is not JSON ends here too.
    if (!document.is_object()) {
        return nullptr;
    }
    const auto data = document.find("data");
    // One element that is not an object makes the whole list unreadable. An empty array passes and
    // means that no app was named, which callers must keep apart from null.
    if (data == document.end() || !data->is_array() ||
        !std::all_of(data->begin(), data->end(), [](const nlohmann::json& e) { return e.is_object(); })) {
        return nullptr;
    }
    // The pointer leads into the caller's document, which must outlive its use.
    return &*data;
}

std::vector<AppBundleInfo> inCallerOrder(std::vector<AppBundleInfo> bundles, const std::vector<std::int64_t>& ids)
{
    // The rank is the position in the asked ids: with ids 7, 3, 9, bundles 3, 9, 7 get ranks 1, 2,
    // 0 and come out as 7, 3, 9. An id that was not asked for ranks as ids.size() and goes last.
    const auto rank = [&ids](std::int64_t id) {
        return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };
    // A stable sort keeps bundles of equal rank, such as several that were not asked for, in the
    // order of the replies.
    std::stable_sort(bundles.begin(), bundles.end(),
                     [&rank](const AppBundleInfo& a, const AppBundleInfo& b) { return rank(a.id) < rank(b.id); });
    return bundles;
}

} // namespace

std::vector<AppBundleInfo> CatalogClient::readBundleChunk(const std::vector<std::int64_t>& chunk,
                                                          const std::string& country, const CancelToken& cancel) const
{
    const auto url = CatalogAddress::checked(CatalogAddress::catalogBase(m_webBase, country),
                                             "/app-bundles" + CatalogAddress::query({
                                                                  {"ids", CatalogAddress::joined(chunk)},
                                                                  {"platform", "mac"},
                                                                  {"include", "apps"},
                                                                  {"l", "en-US"},
                                                              }));
    // Up to three attempts, repeated after transport failures as well. The fetch stays outside the
    // try block, so its own errors reach the caller unchanged.
    const std::string body = fetchRequired(m_http, url, {3, true}, cancel);
    std::vector<AppBundleInfo> bundles;
    try {
        for (const auto& item : CatalogBundleResponse::decode(body).data) {
            // An item that yields no bundle is left out without failing the chunk.
            if (auto bundle = item.bundle()) {
                bundles.push_back(std::move(*bundle));
            }
        }
    } catch (const DecodingError& error) {
        throw DecodingError::reading("The catalog's bundles reply", error);
    }
    return bundles;
}

std::string CatalogClient::bundlesCacheKey(const std::vector<std::int64_t>& ids, const std::string& country) const
{
    auto sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    return country + "-" + CatalogAddress::joined(sorted);
}

std::vector<AppBundleInfo> CatalogClient::bundles(const std::vector<std::int64_t>& ids, const std::string& country,
                                                  const CancelToken& cancel)
{
    // No ids means no request and no cache entry.
    if (ids.empty()) {
        return {};
    }
    const std::string cacheKey = bundlesCacheKey(ids, country);
    {
        // The inner block releases the mutex before the requests start; holding it through them
        // would stall other threads, and the lock further down would then take a non-recursive
        // mutex twice.
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_bundlesCache.find(cacheKey); found != m_bundlesCache.end()) {
            return found->second;
        }
    }
    std::vector<AppBundleInfo> collected;
    // A chunk that throws leaves the function before the cache is written, so a partial list is
    // not stored.
    for (const auto& chunk : chunked(ids, kIdsPerRequest)) {
        auto bundles = readBundleChunk(chunk, country, cancel);
        collected.insert(collected.end(), bundles.begin(), bundles.end());
    }
    auto result = inCallerOrder(std::move(collected), ids);
    const std::lock_guard lock(m_mutex);
    m_bundlesCache[cacheKey] = result;
    return result;
}

// Asks about the ids chunk by chunk and gathers those whose attributes satisfy `matches`. The
// predicate is given a JSON object, checked beforehand, so it can call find without testing the
// type.
std::set<std::int64_t> CatalogClient::macQuery(const std::vector<std::int64_t>& ids, const std::string& country,
                                               const CancelToken& cancel, bool (*matches)(const nlohmann::json&))
{
    std::set<std::int64_t> found;
    for (const auto& chunk : chunked(ids, kIdsPerRequest)) {
        if (cancel.isCancelled()) {
            break;
        }
        const auto url = appsAddress(m_webBase, country, chunk, "&platform=mac&l=en-US");
        if (!url) {
            continue;
        }
        // Calls the HTTP client directly instead of going through send, so no RetryRule applies
        // and a chunk is asked once.
        const HttpResponse response = m_http.get(*url, cancel);
        // The catalog has none of these apps.
        if (response.status == 404) {
            continue;
        }
        if (!response.isSuccess()) {
            throw ITunesError::httpStatus(static_cast<int>(response.status));
        }
        const nlohmann::json document = StrictJson::parseOrDiscarded(response.body);
        const nlohmann::json* data = dataObjects(document);
        if (data == nullptr) {
            // Without this, a reply of another shape would look like a list in which no app
            // matches.
            throw DecodingError::reading("The catalog's Mac availability reply", DecodingError("it holds no app list"));
        }
        for (const auto& element : *data) {
            const auto id = element.find("id");
            const auto attributes = element.find("attributes");
            // An entry without a text id or an attributes object is passed over; the rest of the
            // list still counts.
            if (id == element.end() || !id->is_string() || attributes == element.end() || !attributes->is_object()) {
                continue;
            }
            const auto trackId = parseWholeNumber(id->get<std::string>());
            if (trackId && matches(*attributes)) {
                found.insert(*trackId);
            }
        }
    }
    return found;
}

std::set<std::int64_t> CatalogClient::macCompatibleIds(const std::vector<std::int64_t>& ids, const std::string& country,
                                                       const CancelToken& cancel)
{
    return macQuery(ids, country, cancel, isMacCompatible);
}

std::set<std::int64_t> CatalogClient::idsWithMacBuild(const std::vector<std::int64_t>& ids, const std::string& country,
                                                      const CancelToken& cancel)
{
    return macQuery(ids, country, cancel, hasMacBuild);
}

std::map<std::int64_t, std::vector<InAppPurchase>> CatalogClient::inAppPurchases(const std::vector<std::int64_t>& ids,
                                                                                 bool isMac, const std::string& country,
                                                                                 const CancelToken& cancel)
{
    std::map<std::int64_t, std::vector<InAppPurchase>> result;
    const std::string tail =
        "&platform=" + std::string(CatalogAddress::catalogPlatform(isMac)) + "&views=top-in-app-purchasables&l=en-US";
    // The replies add up in the local result, so an exception from a later chunk discards what
    // earlier ones gave.
    for (const auto& chunk : chunked(ids, kIdsPerRequest)) {
        // Up to four attempts, with transport failures not repeated. A missing address goes in as
        // it is, since fetchRequired turns it into an ITunesError.
        const std::string body =
            fetchRequired(m_purchasesHttp, appsAddress(m_webBase, country, chunk, tail), {4, false}, cancel);
        try {
            CatalogPurchasesResponse::decode(body).addPurchases(result);
        } catch (const DecodingError& error) {
            throw DecodingError::reading("The catalog's in-app purchases reply", error);
        }
    }
    return result;
}

std::map<std::int64_t, AppFlags> CatalogClient::flags(const std::vector<std::int64_t>& ids, bool isMac,
                                                      const std::string& country, const CancelToken& cancel)
{
    return readFlags(ids, isMac, country, true, cancel);
}

std::map<std::int64_t, AppFlags> CatalogClient::checkedFlags(const std::vector<std::int64_t>& ids, bool isMac,
                                                             const std::string& country, const CancelToken& cancel)
{
    return readFlags(ids, isMac, country, false, cancel);
}

// Serves what it can from the cache, asks for the rest in one request and merges both. `lenient`
// matters in two places: a retryable status left after the last attempt, and a reply that cannot
// be decoded. Other failures throw in both modes.
std::map<std::int64_t, AppFlags> CatalogClient::readFlags(const std::vector<std::int64_t>& ids, bool isMac,
                                                          const std::string& country, bool lenient,
                                                          const CancelToken& cancel)
{
    std::map<std::int64_t, AppFlags> result;
    const std::string platform(CatalogAddress::catalogPlatform(isMac));
    // Country and platform belong to the key because the request depends on them: id 42 in "us" is
    // stored as "42-us-" followed by the platform name.
    const auto cacheKey = [&](std::int64_t id) {
        return std::to_string(id) + "-" + country + "-" + platform;
    };
    std::vector<std::int64_t> missing;
    {
        const std::lock_guard lock(m_mutex);
        for (const auto id : ids) {
            if (const auto found = m_flagsCache.find(cacheKey(id)); found != m_flagsCache.end()) {
                result[id] = found->second;
            } else {
                missing.push_back(id);
            }
        }
    }
    if (missing.empty()) {
        return result;
    }
    // With 120 uncached ids the first 50 are asked for and the other 70 are absent from this
    // result. Once those 50 are cached, a later call with the same ids moves on to the next ones.
    if (missing.size() > static_cast<std::size_t>(kIdsPerRequest)) {
        missing.resize(kIdsPerRequest);
    }
    const auto url =
        appsAddress(m_webBase, country, missing, "&platform=" + platform + "&views=top-in-app-purchasables&l=en-US");
    // sendRequired hands back failing statuses instead of throwing, which lets the next check see
    // them.
    HttpResponse response = sendRequired(m_http, url, {4, false}, cancel);
    if (lenient && CatalogAddress::isRetryable(response.status)) {
        return result;
    }
    // Must come after the status check, as the response is moved from here. In strict mode a
    // retryable status also ends up here and throws.
    const std::string body = successBody(std::move(response));
    std::map<std::int64_t, AppFlags> fetched;
    try {
        fetched = CatalogListResponse::decode(body).appFlags();
    } catch (const DecodingError& error) {
        if (!lenient) {
            throw DecodingError::reading("The catalog's app details reply", error);
        }
        return result;
    }
    // The lock is taken anew, so another thread may have stored the same ids meanwhile; this reply
    // then replaces its entries. An id the reply does not name stays uncached and is asked for
    // again next time.
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, appFlags] : fetched) {
        m_flagsCache[cacheKey(id)] = appFlags;
        result[id] = appFlags;
    }
    return result;
}

} // namespace korvane
