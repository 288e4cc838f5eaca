#pragma once

#include "models/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// How the catalog client builds its addresses. The storefront code is checked (two ASCII letters)
/// and percent-encoded before it goes into a path, so no caller's text can change the path.
namespace korvane::CatalogAddress {

/// webBase + "/api/apps/v1/catalog/" + code; nothing for a code that is not a storefront code.
std::optional<std::string> catalogBase(const std::string& webBase, const std::string& country);

/// webBase + "/api/apps/v1/editorial/" + code.
std::optional<std::string> editorialBase(const std::string& webBase, const std::string& country);

/// "mac" for the Mac, "ipad" for iPhone and iPad alike.
std::string_view catalogPlatform(Platform platform);
std::string_view catalogPlatform(bool isMac);

/// "?name=value&…", each name and value percent-encoded as a query component ("," stays literal).
std::string query(const std::vector<std::pair<std::string, std::string>>& items);

/// The ids in decimal joined with ",".
std::string joined(const std::vector<std::int64_t>& ids);
std::string joined(const std::vector<std::string>& texts);

/// The address when it is one the client may fetch; nothing otherwise.
std::optional<std::string> checked(std::string url);

/// base + rest when there is a base and the whole is an address the client may fetch; nothing otherwise.
std::optional<std::string> checked(const std::optional<std::string>& base, const std::string& rest);

/// 429 and every 5xx are worth another attempt.
inline bool isRetryable(long status)
{
    return status == 429 || status >= 500;
}

} // namespace korvane::CatalogAddress
