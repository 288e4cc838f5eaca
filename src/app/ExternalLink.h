#pragma once

#include <string_view>

namespace korvane {

/// Hands a link from store data to the desktop to open, only when it is a valid https address.
/// Returns whether it was handed on.
bool openExternalLink(std::string_view url);

/// True for a valid https address: the only links from store data that are opened.
bool isOpenableLink(std::string_view url);

} // namespace korvane
