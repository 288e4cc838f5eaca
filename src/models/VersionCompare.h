#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

/// The numbers of a dotted version text, one per non-empty piece: each piece's leading run of
/// numeric characters read as a decimal integer, 0 when that run is empty or is not a 64-bit
/// integer of ASCII digits ("2.0b3" gives 2, 0; "r5" gives 0).
std::vector<std::int64_t> versionComponents(std::string_view text);

/// -1 when a is the lower version, 0 when equal, 1 when higher; missing pieces count as 0, so
/// "1.2" equals "1.2.0".
int compareVersions(std::string_view a, std::string_view b);

} // namespace korvane
