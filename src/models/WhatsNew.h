#pragma once

#include <string_view>

namespace korvane::WhatsNew {

/// The release notes the application carries are those of this version.
inline constexpr std::string_view kVersion = "1.2";

/// Whether to offer the release notes, given the version whose notes the user last dismissed: yes
/// when none is stored (empty) or when it is older, digit runs compared by value ("1.10" is newer
/// than "1.2"). Any text is accepted.
bool shouldShow(std::string_view lastSeen);

} // namespace korvane::WhatsNew
