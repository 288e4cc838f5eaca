#pragma once

#include "models/Date.h"
#include "platform/HttpResponse.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// One answer as an HTTP cache keeps it: the status, the headers that caching and readers need,
/// the body, when it arrived, and the request's values of the headers it varies on.
struct CachedResponse
{
    HttpResponse response;
    Date receivedAt;
    /// The request headers named by the answer's Vary field, as sent; absent ones are left out.
    HttpHeaders varyValues;

    /// What is kept of a response that arrived at `now` for a request with these headers.
    static CachedResponse keeping(const HttpResponse& response, const HttpHeaders& requestHeaders, Date now);

    /// False for an answer marked no-store or "Vary: *", one whose status needs explicit freshness
    /// and gives none, and one that arrived at `now` and can be neither served nor revalidated.
    bool mayBeStored(Date now) const;

    /// How long the answer is fresh, in seconds, from its explicit expiry or else heuristically.
    double freshnessLifetime() const;
    /// Seconds since the origin server made the answer.
    double age(Date now) const;
    /// Fresh and not marked for revalidation on every use.
    bool isFresh(Date now) const;

    /// If-None-Match and If-Modified-Since, for whichever validators the answer has.
    HttpHeaders validators() const;
    /// True when a request with these headers may be answered by this one.
    bool matchesVary(const HttpHeaders& requestHeaders) const;
    /// Takes the headers of a 304 that confirmed the answer at `now`.
    void refresh(const HttpResponse& notModified, Date now);

    std::size_t byteSize() const;
    std::string encoded() const;
    /// Nothing for a damaged or foreign text.
    static std::optional<CachedResponse> decoded(std::string_view text, const std::string& url);
};

} // namespace korvane
