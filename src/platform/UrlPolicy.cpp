#include "platform/UrlPolicy.h"

#include "platform/AsciiText.h"
#include "platform/CurlLibrary.h"

#include <memory>
#include <optional>

namespace korvane::UrlPolicy {
namespace {

struct SchemeAndHost
{
    std::string scheme;
    std::string host;
};

struct CurlUrlDeleter
{
    void operator()(CURLU* url) const { CurlLibrary::get().url_cleanup(url); }
};

struct CurlFree
{
    void operator()(char* text) const { CurlLibrary::get().free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* raw = nullptr;
    if (CurlLibrary::get().url_get(url, which, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<char, CurlFree> owned(raw);
    return std::string(raw);
}

std::optional<SchemeAndHost> schemeAndHost(const std::string& text)
{
    std::unique_ptr<CURLU, CurlUrlDeleter> url(CurlLibrary::get().url());
    if (!url || CurlLibrary::get().url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = part(url.get(), CURLUPART_SCHEME);
    auto host = part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) {
        return std::nullopt;
    }
    return SchemeAndHost{AsciiText::lowered(*scheme), std::move(*host)};
}

} // namespace

bool isLoopbackHost(std::string_view host)
{
    return host == "127.0.0.1" || host == "::1" || host == "[::1]" || AsciiText::equalsIgnoringCase(host, "localhost");
}

bool isFetchable(const std::string& url)
{
    const auto parts = schemeAndHost(url);
    if (!parts) {
        return false;
    }
    return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

bool isLoopback(const std::string& url)
{
    const auto parts = schemeAndHost(url);
    return parts && isLoopbackHost(parts->host);
}

bool isHttps(const std::string& url)
{
    const auto parts = schemeAndHost(url);
    return parts && parts->scheme == "https";
}

} // namespace korvane::UrlPolicy
