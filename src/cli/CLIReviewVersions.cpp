#include "cli/CLIReviewVersions.h"

#include "models/DecodingError.h"
#include "models/Storefront.h"
#include "models/StrictJson.h"
#include "models/UnicodeText.h"
#include "models/WholeNumber.h"
#include "platform/StoreHosts.h"
#include "services/ITunesError.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

HttpClient::Options sessionOptions()
{
    HttpClient::Options options;
    options.idleTimeout = CLIReviewVersions::requestTimeout;
    return options;
}

// A member is an object or null; null counts as absent.
const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    if (!found->is_object()) {
        throw DecodingError(std::string("'") + key + "' is not an object");
    }
    return &*found;
}

std::optional<std::string> label(const nlohmann::json* holder)
{
    if (!holder) {
        return std::nullopt;
    }
    const auto found = holder->find("label");
    if (found == holder->end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw DecodingError("a label is not text");
    }
    return found->get<std::string>();
}

CLIReviewVersions::Entry decodeEntry(const nlohmann::json& object)
{
    if (!object.is_object()) {
        throw DecodingError("an entry is not an object");
    }
    CLIReviewVersions::Entry entry;
    entry.id = label(member(object, "id"));
    entry.title = label(member(object, "title"));
    entry.content = label(member(object, "content"));
    if (const auto* author = member(object, "author")) {
        entry.authorName = label(member(*author, "name"));
    }
    entry.updated = label(member(object, "updated"));
    entry.version = label(member(object, "im:version"));
    entry.rating = label(member(object, "im:rating"));
    return entry;
}

int pagesFor(int limit)
{
    const int pages = limit <= 0 ? 1 : (limit - 1) / static_cast<int>(CLIReviewVersions::kPageSize) + 1;
    return std::clamp(pages, 1, CLIReviewVersions::kMaxPages);
}

// The feed object of a feed document; throws DecodingError for a document of another kind.
nlohmann::json feedOf(std::string_view body)
{
    auto document = StrictJson::parseOrDiscarded(UnicodeText::repairedUtf8(body));
    if (document.is_discarded() || !document.is_object()) {
        throw DecodingError("not a feed document");
    }
    const auto feed = document.find("feed");
    if (feed == document.end() || !feed->is_object()) {
        throw DecodingError("no feed");
    }
    return std::move(*feed);
}

std::vector<CLIReviewVersions::Entry> entriesOf(const nlohmann::json& feed)
{
    std::vector<CLIReviewVersions::Entry> entries;
    const auto list = feed.find("entry");
    if (list == feed.end() || list->is_null()) {
        return entries;
    }
    if (!list->is_array()) {
        throw DecodingError("'entry' is not a list");
    }
    for (const auto& object : *list) {
        // A bad entry reads as an empty one: it gives no review, and the page keeps its length for paging.
        try {
            entries.push_back(decodeEntry(object));
        } catch (const DecodingError&) {
            entries.emplace_back();
        }
    }
    return entries;
}

} // namespace

CLIReviewVersions::CLIReviewVersions()
    : CLIReviewVersions(StoreHosts::fromEnvironment().searchBase)
{}

CLIReviewVersions::CLIReviewVersions(std::string searchBase)
    : m_searchBase(std::move(searchBase))
    , m_http(sessionOptions())
{}

std::vector<CLIReviewVersions::Entry> CLIReviewVersions::decodeFeed(std::string_view body)
{
    return entriesOf(feedOf(body));
}

std::vector<CLIReviewVersions::Entry> CLIReviewVersions::fetchPage(int page, std::int64_t trackId,
                                                                   const std::string& country) const
{
    // The code goes into the path: two letters or no request.
    const auto code = checkedStorefrontCode(country);
    if (!code) {
        return {};
    }
    const std::string url = m_searchBase + "/" + *code + "/rss/customerreviews/page=" + std::to_string(page) +
                            "/id=" + std::to_string(trackId) + "/sortBy=mostRecent/json";
    const HttpResponse response = m_http.get(url);
    if (response.status == 404) {
        return {};
    }
    if (response.status < 200 || response.status > 299) {
        throw ITunesError::httpStatus(static_cast<int>(response.status));
    }
    nlohmann::json feed;
    try {
        feed = feedOf(response.body);
    } catch (const DecodingError& error) {
        throw DecodingError::reading("The store's customer-reviews feed", error);
    }
    try {
        return entriesOf(feed);
    } catch (const DecodingError&) {
        // A feed of one entry lists it as an object, not a list: that page gives none.
        return {};
    }
}

CLIReviewVersions::VersionMap CLIReviewVersions::versions(std::int64_t trackId, const std::string& country,
                                                          int pages) const
{
    VersionMap map;
    const int last = std::clamp(pages, 1, kMaxPages);
    for (int page = 1; page <= last; ++page) {
        const auto entries = fetchPage(page, trackId, country);
        for (const auto& entry : entries) {
            if (entry.id && entry.version) {
                map[*entry.id] = *entry.version;
            }
        }
        if (entries.size() < kPageSize) {
            break;
        }
    }
    return map;
}

std::optional<AppReview> CLIReviewVersions::review(const Entry& entry)
{
    const auto rating = entry.rating ? parseWholeNumber(*entry.rating) : std::nullopt;
    if (!entry.id || !rating || *rating < std::numeric_limits<int>::min() ||
        *rating > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    AppReview review;
    review.id = *entry.id;
    review.title = entry.title.value_or("");
    review.body = entry.content.value_or("");
    review.userName = entry.authorName.value_or("");
    review.rating = static_cast<int>(*rating);
    if (entry.updated) {
        review.date = parseIso8601(*entry.updated);
    }
    return review;
}

std::pair<std::vector<AppReview>, CLIReviewVersions::VersionMap>
CLIReviewVersions::recent(std::int64_t trackId, const std::string& country, int limit) const
{
    std::vector<AppReview> reviews;
    VersionMap map;
    const int last = pagesFor(limit);
    for (int page = 1; page <= last; ++page) {
        const auto entries = fetchPage(page, trackId, country);
        for (const auto& entry : entries) {
            auto kept = review(entry);
            if (!kept) {
                continue;
            }
            if (entry.version) {
                map[kept->id] = *entry.version;
            }
            reviews.push_back(std::move(*kept));
        }
        if (entries.size() < kPageSize) {
            break;
        }
    }
    if (static_cast<int>(reviews.size()) > std::max(limit, 0)) {
        reviews.resize(static_cast<std::size_t>(std::max(limit, 0)));
    }
    return {std::move(reviews), std::move(map)};
}

} // namespace korvane
