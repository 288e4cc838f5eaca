#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

/// A base-10 Int64 written as an optional sign and ASCII digits, nothing else (no spaces, no units).
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

} // namespace korvane
