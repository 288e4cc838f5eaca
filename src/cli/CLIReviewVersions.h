#pragma once

#include "models/AppReview.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

/// Reads the store's public customer-review feed (newest first) page by page: the app version of
/// each review, and the newest reviews themselves. No cache, no retry, no pacing of its own.
class CLIReviewVersions
{
public:
    static constexpr std::chrono::seconds requestTimeout{20};
    static constexpr std::size_t kPageSize = 50;
    static constexpr int kMaxPages = 10;

    /// Review id to the version it names.
    using VersionMap = std::map<std::string, std::string>;

    /// One feed entry; a member or label that is missing or null is absent.
    struct Entry
    {
        std::optional<std::string> id;
        std::optional<std::string> version;
        std::optional<std::string> rating;
        std::optional<std::string> title;
        std::optional<std::string> content;
        std::optional<std::string> authorName;
        std::optional<std::string> updated;
    };

    /// The search host from the environment; throws std::invalid_argument for a bad override.
    CLIReviewVersions();
    /// The search host's base address, without a trailing "/".
    explicit CLIReviewVersions(std::string searchBase);

    /// The entries of one page (from 1). Throws TransportError, ITunesError for a failing status other than
    /// 404 (the feed of an app without reviews), and DecodingError for a body that is not a feed. A storefront
    /// code that is not two letters, 404, or a feed whose entries are not a list gives none.
    std::vector<Entry> fetchPage(int page, std::int64_t trackId, const std::string& country) const;

    /// The versions of up to `pages` pages (1 to 10), reading on until a page is short. Throws what
    /// `fetchPage` throws.
    VersionMap versions(std::int64_t trackId, const std::string& country, int pages) const;

    /// The first `limit` usable reviews and the versions of every usable entry read. Throws what
    /// `fetchPage` throws.
    std::pair<std::vector<AppReview>, VersionMap> recent(std::int64_t trackId, const std::string& country,
                                                         int limit) const;

    /// The entries of a feed document, a malformed entry as an empty one; throws DecodingError for a
    /// document of any other shape.
    static std::vector<Entry> decodeFeed(std::string_view body);

    /// The review of an entry with an id and a whole-number rating; nothing otherwise.
    static std::optional<AppReview> review(const Entry& entry);

private:
    std::string m_searchBase;
    HttpClient m_http;
};

} // namespace korvane
