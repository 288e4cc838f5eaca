#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// The first header of that name, compared without letter case.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

/// A complete HTTP response of any status; the body is already decoded from its content encoding.
struct HttpResponse
{
    long status = 0;
    /// In the order received; names as the server wrote them.
    HttpHeaders headers;
    std::string body;
    /// The address that answered, after redirects.
    std::string url;

    bool isSuccess() const { return status >= 200 && status <= 299; }

    /// The first header of that name, compared without letter case.
    std::optional<std::string> header(std::string_view name) const;
};

} // namespace korvane
