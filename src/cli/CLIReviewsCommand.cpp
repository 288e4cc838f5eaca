#include "cli/CLIError.h"
#include "cli/CLIJson.h"
#include "cli/CLIOptions.h"
#include "cli/CLIPartFailures.h"
#include "cli/CLIReviewVersions.h"
#include "cli/CLIReviewsPayload.h"
#include "cli/CLIStoreClients.h"
#include "cli/CLIStoreCommands.h"
#include "models/WholeNumber.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>

namespace korvane::CLICommands {

namespace {

using namespace std::chrono_literals;

constexpr int kCatalogPageSize = 20;
constexpr int kVersionPages = 4;
constexpr auto kPageGap = 800ms;
constexpr auto kStorefrontGap = 1500ms;
constexpr auto kRetryPassWait = 4000ms;
constexpr auto kRetryGap = 2500ms;

// One run's reading of the storefronts, pass by pass.
class ReviewsRun
{
public:
    ReviewsRun(CLIContext& context, const Options& options, std::int64_t trackId, Platform platform)
        : m_context(context)
        , m_options(options)
        , m_trackId(trackId)
        , m_platform(platform)
        , m_catalog(makeCatalogClient(context))
    {}

    struct Answer
    {
        CLIReviewsPayload::Storefront record;
        bool feedEmpty = false;
    };

    int target() const
    {
        if (!m_options.stars) {
            return static_cast<int>(m_options.limit);
        }
        return static_cast<int>(std::clamp<std::int64_t>(m_options.limit * 20, 60, 200));
    }

    void pause(std::chrono::milliseconds duration)
    {
        try {
            m_context.sleeper.sleepFor(duration, CancelToken());
        } catch (...) {
            // A pause cut short counts as done.
        }
    }

    std::vector<AppReview> readCatalog(const std::string& country)
    {
        std::vector<AppReview> reviews;
        int offset = 0;
        while (static_cast<int>(reviews.size()) < target()) {
            const auto page = m_catalog->reviews(m_trackId, m_platform, country, offset, kCatalogPageSize);
            reviews.insert(reviews.end(), page.reviews.begin(), page.reviews.end());
            if (!page.hasMore) {
                break;
            }
            offset += kCatalogPageSize;
            if (page.reviews.empty()) {
                break;
            }
            if (static_cast<int>(reviews.size()) < target()) {
                pause(kPageGap);
            }
        }
        return reviews;
    }

    static CLIReview cliReview(const AppReview& review, const std::string& country,
                               const CLIReviewVersions::VersionMap& versions)
    {
        CLIReview out;
        out.id = review.id;
        out.country = country;
        out.title = review.title;
        out.body = review.body;
        out.rating = review.rating;
        out.author = review.userName;
        if (review.date) {
            out.date = timestampText(*review.date);
        }
        out.edited = review.isEdited;
        out.developerResponse = review.developerResponse;
        if (review.developerResponseDate) {
            out.developerResponseDate = timestampText(*review.developerResponseDate);
        }
        if (const auto found = versions.find(review.id); found != versions.end()) {
            out.appVersion = found->second;
        }
        return out;
    }

    /// Throws when any request of the storefront fails; nothing read for it then counts.
    Answer read(const std::string& country)
    {
        Answer answer;
        std::vector<AppReview> reviews;
        CLIReviewVersions::VersionMap versions;
        if (m_options.recentFirst) {
            std::tie(reviews, versions) = CLIReviewVersions().recent(m_trackId, country, target());
            if (reviews.empty()) {
                versions.clear();
                reviews = readCatalog(country);
                std::stable_sort(reviews.begin(), reviews.end(), [](const AppReview& a, const AppReview& b) {
                    return a.date.value_or(Date::fromUnixTime(-1e300)).unixTime() >
                           b.date.value_or(Date::fromUnixTime(-1e300)).unixTime();
                });
                answer.feedEmpty = !reviews.empty();
            }
        } else {
            reviews = readCatalog(country);
        }
        answer.record.country = country;
        answer.record.fetched = static_cast<std::int64_t>(reviews.size());
        if (m_options.stars) {
            std::erase_if(reviews, [&](const AppReview& review) { return review.rating != *m_options.stars; });
        }
        if (static_cast<std::int64_t>(reviews.size()) > m_options.limit) {
            reviews.resize(static_cast<std::size_t>(m_options.limit));
        }
        if (m_options.wantsVersions && versions.empty()) {
            // The reviews stand without their versions, and the answer says it lacks them.
            try {
                versions = CLIReviewVersions().versions(m_trackId, country, kVersionPages);
            } catch (...) {
                m_failures.keepCurrent("the app versions of the " + country + " reviews");
            }
        }
        for (const auto& review : reviews) {
            answer.record.reviews.push_back(cliReview(review, country, versions));
        }
        answer.record.count = static_cast<std::int64_t>(answer.record.reviews.size());
        return answer;
    }

    /// The parts of the storefronts read that could not be asked.
    CLIPartFailures& failures() { return m_failures; }

private:
    CLIContext& m_context;
    const Options& m_options;
    std::int64_t m_trackId;
    Platform m_platform;
    std::unique_ptr<CatalogClient> m_catalog;
    CLIPartFailures m_failures;
};

std::int64_t reviewsTrackId(const std::vector<std::string>& positional)
{
    const auto id = positional.empty() ? std::nullopt : parseWholeNumber(positional.front());
    if (!id) {
        throw CLIError(CLIError::Code::missingRequired, "reviews needs a track ID.",
                       {"korvane search <name> --json", "korvane reviews 1091189122 --json"});
    }
    return *id;
}

Platform platformOf(CLIContext& context, const Options& options, std::int64_t trackId, const std::string& first)
{
    if (options.platform) {
        return *options.platform;
    }
    const auto apps = makeITunesClient(context)->lookup({trackId}, first);
    if (apps.empty()) {
        throw CLIError(CLIError::Code::notFound,
                       "No app with track ID " + std::to_string(trackId) + " in the " + first + " storefront.");
    }
    return apps.front().kind == "mac-software" ? Platform::mac : Platform::iphone;
}

} // namespace

CLIResult reviews(CLIContext& context, const std::vector<std::string>& arguments)
{
    const auto [positional, options] = Options::parse(arguments);
    const std::int64_t trackId = reviewsTrackId(positional);
    const std::vector<std::string> countries = options.countries.value_or(std::vector<std::string>{options.country});
    const Platform platform = platformOf(context, options, trackId, countries.front());
    ReviewsRun run(context, options, trackId, platform);

    struct Answered
    {
        std::size_t position;
        ReviewsRun::Answer answer;
    };

    std::vector<Answered> answered;
    std::vector<std::size_t> pending(countries.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i] = i;
    }
    std::vector<std::size_t> failed;
    std::map<std::size_t, std::exception_ptr> lastFailure;
    bool everyFailureRateLimited = true;
    std::vector<std::string> feedEmpty;
    for (int pass = 0; pass < 2 && !pending.empty(); ++pass) {
        if (pass == 1) {
            run.pause(kRetryPassWait);
        }
        failed.clear();
        everyFailureRateLimited = true;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (pass == 1) {
                run.pause(kRetryGap);
            } else if (i > 0) {
                run.pause(kStorefrontGap);
            }
            try {
                answered.push_back({pending[i], run.read(countries[pending[i]])});
                if (answered.back().answer.feedEmpty) {
                    feedEmpty.push_back(countries[pending[i]]);
                }
            } catch (...) {
                failed.push_back(pending[i]);
                lastFailure[pending[i]] = std::current_exception();
                everyFailureRateLimited = everyFailureRateLimited && CLIError::from(std::current_exception()).code() ==
                                                                         CLIError::Code::rateLimited;
            }
        }
        pending = failed;
    }
    if (answered.empty() && everyFailureRateLimited) {
        throw CLIError(CLIError::Code::rateLimited,
                       "No storefront answered for " + std::to_string(trackId) +
                           ": Apple is rate limiting this address (HTTP 429).",
                       {"Wait a minute, then run the same command again."});
    }
    if (answered.empty()) {
        const CLIError last = CLIError::from(lastFailure.at(failed.back()));
        throw CLIError(last.code() == CLIError::Code::offline ? last.code() : CLIError::Code::upstream,
                       "No storefront answered for " + std::to_string(trackId) + ": " + last.message(),
                       {"Apple may be rate limiting; wait a minute and try again."});
    }
    std::stable_sort(answered.begin(), answered.end(),
                     [](const Answered& a, const Answered& b) { return a.position < b.position; });

    CLIReviewsPayload payload;
    payload.trackId = trackId;
    payload.platform = std::string(rawValue(platform));
    payload.countries = countries;
    payload.feedEmpty = feedEmpty;
    CLIPartFailures failures;
    for (const auto position : failed) {
        payload.unavailable.push_back(countries[position]);
        failures.keep("the " + countries[position] + " storefront's reviews", lastFailure.at(position));
    }
    for (const auto& failure : run.failures().all()) {
        failures.keep(failure);
    }
    std::vector<CLIReviewsPayload::Storefront> records;
    std::vector<CLIReview> all;
    for (const auto& [position, answer] : answered) {
        payload.fetched += answer.record.fetched;
        payload.count += answer.record.count;
        all.insert(all.end(), answer.record.reviews.begin(), answer.record.reviews.end());
        records.push_back(answer.record);
    }
    if (countries.size() == 1) {
        payload.reviews = all;
    } else {
        payload.storefronts = records;
    }
    const std::int32_t code = failures.exitCode(all.empty() ? 1 : 0);
    if (options.json) {
        return {jsonAnswer(failures.jsonWith(payload.toJson())), code};
    }
    return {
        failures.textWith(CLIReviewsPayload::text(records, payload.fetched, payload.unavailable, payload.feedEmpty)),
        code};
}

} // namespace korvane::CLICommands
