#include "platform/CurlTransfer.h"

#include "models/Environment.h"
#include "platform/CurlLibrary.h"
#include "platform/NetworkInterfaces.h"
#include "platform/TransportError.h"
#include "platform/UrlPolicy.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

namespace korvane {
namespace {

// How often a waiting transfer looks at its cancel token and idle time.
constexpr int kPollMilliseconds = 25;

// How many abandonments are in force (CurlTransfer::abandon).
std::atomic<int> abandonments = 0;

// The test set-up sets this so that a test reaching for any other host fails at once, naming the
// address, instead of waiting on a name lookup; nothing in the application sets it.
bool limitedToLoopback()
{
    static const bool limited = [] {
        return Environment::value("KORVANE_LOOPBACK_ONLY") == "1";
    }();
    return limited;
}

void refuseWhenLimitedToLoopback(const std::string& url)
{
    if (limitedToLoopback() && !UrlPolicy::isLoopback(url)) {
        // Printed as well, since the callers of some transfers (artwork) take any failure quietly.
        std::cerr << "korvane: transfers are limited to loopback, refused " << url << "\n";
        throw TransportError(TransportErrorCode::unsupportedUrl, "transfers are limited to loopback: " + url);
    }
}

struct EasyDeleter
{
    void operator()(CURL* easy) const { CurlLibrary::get().easy_cleanup(easy); }
};

struct MultiDeleter
{
    void operator()(CURLM* multi) const { CurlLibrary::get().multi_cleanup(multi); }
};

struct ListDeleter
{
    void operator()(curl_slist* list) const { CurlLibrary::get().slist_free_all(list); }
};

struct Exchange
{
    const Clock& clock;
    const CancelToken& cancel;
    std::chrono::milliseconds idleTimeout;
    MonotonicTime deadline;
    std::size_t maxBodyBytes;
    HttpResponse response;
    MonotonicTime lastActivity;
    std::optional<TransportErrorCode> abortReason;

    bool shouldStop()
    {
        if (!abortReason && (cancel.isCancelled() || abandonments.load() > 0)) {
            abortReason = TransportErrorCode::cancelled;
        } else if (!abortReason) {
            const MonotonicTime now = clock.now();
            if (now - lastActivity > idleTimeout || now > deadline) {
                abortReason = TransportErrorCode::timedOut;
            }
        }
        return abortReason.has_value();
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    if (length > exchange.maxBodyBytes - exchange.response.body.size()) {
        exchange.abortReason = TransportErrorCode::tooLarge;
        return 0;
    }
    exchange.response.body.append(data, length);
    exchange.lastActivity = exchange.clock.now();
    return length;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

size_t readHeader(char* data, size_t size, size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    exchange.lastActivity = exchange.clock.now();
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new status line: headers of an interim response (100 Continue) are dropped.
        exchange.response.headers.clear();
        return length;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        exchange.response.headers.emplace_back(std::string(line.substr(0, colon)),
                                               std::string(trimmed(line.substr(colon + 1))));
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Exchange*>(user)->shouldStop() ? 1 : 0;
}

std::unique_ptr<curl_slist, ListDeleter> headerList(const HttpHeaders& headers)
{
    std::unique_ptr<curl_slist, ListDeleter> list;
    for (const auto& [name, value] : headers) {
        // "Name;" is how curl sends a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = CurlLibrary::get().slist_append(list.get(), line.c_str());
        if (grown == nullptr) {
            throw TransportError(TransportErrorCode::other, "out of memory");
        }
        list.release();
        list.reset(grown);
    }
    return list;
}

void configure(CURL* easy, const CurlTransfer::Settings& settings, const std::string& url, curl_slist* headers,
               Exchange& exchange, char* errorBuffer)
{
    const CurlLibrary& curl = CurlLibrary::get();
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_SHARE, settings.share);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.idleTimeout.count()));
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Ending a transfer that is still looking up its host then leaves the lookup to finish on its own
    // instead of waiting for it: cancelling, and the exit, never wait for a slow resolver.
    curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    if (UrlPolicy::isLoopback(url)) {
        // A proxy from the environment must not see loopback traffic.
        curl.easy_setopt(easy, CURLOPT_PROXY, "");
    }
}

/// Drives the transfer until it ends or must stop; the result of a stopped transfer is
/// CURLE_ABORTED_BY_CALLBACK with the reason in the exchange.
CURLcode run(CURLM* multi, Exchange& exchange)
{
    const CurlLibrary& curl = CurlLibrary::get();
    for (;;) {
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            return CURLE_OUT_OF_MEMORY;
        }
        if (running == 0) {
            int queued = 0;
            while (const CURLMsg* message = curl.multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    return message->data.result;
                }
            }
            return CURLE_GOT_NOTHING;
        }
        if (exchange.shouldStop()) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        curl.multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A host that cannot be found or reached may mean the machine is offline; the interfaces are asked
// only then, and never for a loopback address, which needs no network.
bool networkMayBeUp(CURLcode code, const std::string& url)
{
    const bool unreachable =
        code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT;
    return !unreachable || UrlPolicy::isLoopback(url) || NetworkInterfaces::anyExternalUp();
}

} // namespace

CurlTransfer::Result CurlTransfer::get(const Settings& settings, const std::string& url, const HttpHeaders& headers,
                                       const CancelToken& cancel)
{
    refuseWhenLimitedToLoopback(url);
    if (abandonments.load() > 0) {
        throw TransportError(TransportErrorCode::cancelled);
    }
    const CurlLibrary& curl = CurlLibrary::get();
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl.multi_init());
    if (!easy || !multi) {
        throw TransportError(TransportErrorCode::other, "out of memory");
    }
    const auto list = headerList(headers);
    Exchange exchange{*settings.clock,       cancel, settings.idleTimeout,  settings.deadline,
                      settings.maxBodyBytes, {},     settings.clock->now(), std::nullopt};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    configure(easy.get(), settings, url, list.get(), exchange, errorBuffer);

    curl.multi_add_handle(multi.get(), easy.get());
    const CURLcode code = run(multi.get(), exchange);
    curl.multi_remove_handle(multi.get(), easy.get());

    if (exchange.abortReason) {
        throw TransportError(*exchange.abortReason);
    }
    if (code != CURLE_OK) {
        long osErrno = 0;
        curl.easy_getinfo(easy.get(), CURLINFO_OS_ERRNO, &osErrno);
        throw TransportError(transportErrorCodeForCurl(code, osErrno, networkMayBeUp(code, url)),
                             errorBuffer[0] != '\0' ? errorBuffer : curl.easy_strerror(code));
    }

    Result result;
    result.response = std::move(exchange.response);
    result.response.url = url;
    curl.easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.response.status);
    char* location = nullptr;
    if (isRedirect(result.response.status) &&
        curl.easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
        result.redirect = std::string(location);
    }
    return result;
}

void CurlTransfer::abandon(bool abandoned)
{
    abandonments += abandoned ? 1 : -1;
}

} // namespace korvane
