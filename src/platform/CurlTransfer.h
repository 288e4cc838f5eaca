#pragma once

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpResponse.h"

#include <chrono>
#include <cstddef>
#include <curl/curl.h>
#include <optional>
#include <string>

namespace korvane {

/// One GET exchange with one address, redirects not followed: the HttpClient's inner step.
class CurlTransfer
{
public:
    struct Settings
    {
        CURLSH* share = nullptr;
        const Clock* clock = nullptr;
        std::chrono::milliseconds idleTimeout{0};
        /// When the transfer must have ended, on the clock.
        MonotonicTime deadline = MonotonicTime::max();
        std::size_t maxBodyBytes = 0;
    };

    struct Result
    {
        HttpResponse response;
        /// Where a redirect status points, resolved against the address asked.
        std::optional<std::string> redirect;
    };

    /// Throws TransportError when no complete response arrived.
    static Result get(const Settings& settings, const std::string& url, const HttpHeaders& headers,
                      const CancelToken& cancel);

    /// From a call with true until as many calls with false, every transfer, under way or begun
    /// meanwhile, ends as cancelled (see HttpClient::AllAbandoned). Any thread.
    static void abandon(bool abandoned);
};

} // namespace korvane
