#pragma once

#include "models/ITunesApp.h"
#include "models/Platform.h"
#include "models/Storefront.h"
#include "models/Url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::RecordRules {

/// The seller of an app record: `sellerName`, else `artistName`; only absence falls back.
std::optional<std::string> sellerOf(const ITunesApp& app);

/// The artwork of an app record: `artworkUrl512`, else `artworkUrl100`; only absence falls back.
std::optional<std::string> artworkOf(const ITunesApp& app);

/// The stored text parsed as a URL: nothing when it is absent or no valid URL.
std::optional<Url> parsedURL(const std::optional<std::string>& text);

/// The row of the storefront table whose code equals the text exactly, else the table's first row.
const Storefront& storefrontOf(std::string_view country);

/// The store's kind of item for a platform: "mac-software" for mac, else "software".
std::string kindOf(Platform platform);

/// The platform a record is acted on for: its kind's ("mac-software" is Mac, any other kind iPhone or
/// iPad), `asked` (the platform its list was asked for or shown on) only where the kind leaves it open.
Platform platformOf(const ITunesApp& app, Platform asked);

/// "Mac", "iPhone" or "iPad".
std::string platformTitle(Platform platform);

/// The parts with the separator between neighbours and none at the ends.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

/// Parts of a one-line summary joined with " · ".
std::string joinSummary(const std::vector<std::string>& parts);

} // namespace korvane::RecordRules
