#pragma once

#include "models/AppBundleInfo.h"
#include "models/AppEnrichment.h"
#include "models/AppFlags.h"
#include "models/AppReview.h"
#include "models/EditorialStory.h"
#include "models/InAppPurchase.h"
#include "models/Platform.h"
#include "platform/CancelToken.h"
#include "platform/HttpClient.h"
#include "platform/RandomSource.h"
#include "platform/Sleeper.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

namespace korvane {

/// The client of the store's catalog interface: app details, reviews, editorial stories, bundles, Mac
/// availability, in-app purchases and flags. Safe to call from several threads; requests run outside
/// the lock, so overlapping calls for one key each send their own. The caches live as long as the
/// client and never expire.
class CatalogClient
{
public:
    static constexpr const char* userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15";

    struct Options
    {
        /// The store's web host, without a trailing "/".
        std::string webBase;
        /// Waits between attempts; the shared thread sleeper when null.
        Sleeper* sleeper = nullptr;
        /// The random part of each wait; the shared system source when null.
        RandomSource* random = nullptr;
        /// Off: every request is asked once, whatever its own rule, for a caller that fails fast.
        bool retries = true;
    };

    struct ReviewsPage
    {
        std::vector<AppReview> reviews;
        bool hasMore = false;
    };

    /// The web host from KORVANE_WEB_URL or the default; throws std::invalid_argument for a bad override.
    CatalogClient();
    explicit CatalogClient(Options options);

    /// Throws ITunesError, TransportError, CancelledError, and DecodingError for an answer that cannot
    /// be read; a failure is not cached.
    AppEnrichment enrichment(std::int64_t id, Platform platform, const std::string& country,
                             const CancelToken& cancel = CancelToken());

    /// The bundles that hold these apps, in the caller's order. The first chunk that cannot be read ends the
    /// call with its failure (ITunesError, TransportError, CancelledError, DecodingError), and only a call whose
    /// every chunk answered is cached.
    std::vector<AppBundleInfo> bundles(const std::vector<std::int64_t>& ids, const std::string& country,
                                       const CancelToken& cancel = CancelToken());

    /// A failure throws (ITunesError, TransportError, CancelledError, DecodingError) and is not cached;
    /// an answer that names no stories is cached as one.
    std::vector<EditorialStory> editorialStories(const std::vector<std::string>& ids, Platform platform,
                                                 const std::string& country, const CancelToken& cancel = CancelToken());

    /// Never cached. Throws ITunesError, TransportError, CancelledError, and DecodingError for an answer
    /// that cannot be read.
    ReviewsPage reviews(std::int64_t id, Platform platform, const std::string& country, int offset, int limit,
                        const CancelToken& cancel = CancelToken());

    /// The asked ids whose iPhone or iPad build runs on a Mac. Never retries. Throws ITunesError (a status
    /// other than 404, which names none of the apps), TransportError, CancelledError, and DecodingError for an
    /// answer that cannot be read: a request that failed is never taken for apps that do not run on a Mac.
    std::set<std::int64_t> macCompatibleIds(const std::vector<std::int64_t>& ids, const std::string& country,
                                            const CancelToken& cancel = CancelToken());

    /// The asked ids that have a Mac build. Fails as macCompatibleIds does.
    std::set<std::int64_t> idsWithMacBuild(const std::vector<std::int64_t>& ids, const std::string& country,
                                           const CancelToken& cancel = CancelToken());

    /// Purchases per app that lists any. Any failure fails the whole call, earlier chunks discarded.
    std::map<std::int64_t, std::vector<InAppPurchase>> inAppPurchases(const std::vector<std::int64_t>& ids, bool isMac,
                                                                      const std::string& country,
                                                                      const CancelToken& cancel = CancelToken());

    /// The cached flags of the asked ids plus those of at most 50 uncached ones from one request.
    /// Retries used up or an unreadable answer give the cached part only; other failures throw.
    std::map<std::int64_t, AppFlags> flags(const std::vector<std::int64_t>& ids, bool isMac, const std::string& country,
                                           const CancelToken& cancel = CancelToken());

    /// As `flags`, but a request that fails is told, never taken for an answer without the apps: retries used
    /// up throw ITunesError and an unreadable answer DecodingError, as the other failures do.
    std::map<std::int64_t, AppFlags> checkedFlags(const std::vector<std::int64_t>& ids, bool isMac,
                                                  const std::string& country,
                                                  const CancelToken& cancel = CancelToken());

private:
    struct RetryRule
    {
        int attempts = 3;
        bool retriesTransport = false;
    };

    HttpResponse send(const HttpClient& http, const std::string& url, RetryRule rule, const CancelToken& cancel) const;
    /// The body of a successful answer; throws ITunesError for a failing status.
    static std::string successBody(HttpResponse response);
    /// The answer to a request that must be made: throws ITunesError for a missing address.
    HttpResponse sendRequired(const HttpClient& http, const std::optional<std::string>& url, RetryRule rule,
                              const CancelToken& cancel) const;
    /// The body of a successful answer; throws ITunesError for a missing address or a failing status.
    std::string fetchRequired(const HttpClient& http, const std::optional<std::string>& url, RetryRule rule,
                              const CancelToken& cancel) const;
    std::set<std::int64_t> macQuery(const std::vector<std::int64_t>& ids, const std::string& country,
                                    const CancelToken& cancel, bool (*matches)(const nlohmann::json&));
    /// `flags` (lenient: retries used up and an unreadable answer give the cached part) or `checkedFlags`.
    std::map<std::int64_t, AppFlags> readFlags(const std::vector<std::int64_t>& ids, bool isMac,
                                               const std::string& country, bool lenient, const CancelToken& cancel);
    /// Throws for a chunk that cannot be read.
    std::vector<AppBundleInfo> readBundleChunk(const std::vector<std::int64_t>& chunk, const std::string& country,
                                               const CancelToken& cancel) const;
    std::string bundlesCacheKey(const std::vector<std::int64_t>& ids, const std::string& country) const;

    std::string m_webBase;
    Sleeper& m_sleeper;
    bool m_retries;
    RandomSource& m_random;
    HttpClient m_http;
    /// In-app purchase checks wait longer for the store than the other requests.
    HttpClient m_purchasesHttp;

    mutable std::mutex m_mutex;
    std::map<std::string, AppFlags> m_flagsCache;
    std::map<std::string, AppEnrichment> m_enrichmentCache;
    std::map<std::string, std::vector<EditorialStory>> m_storiesCache;
    std::map<std::string, std::vector<AppBundleInfo>> m_bundlesCache;
};

} // namespace korvane
