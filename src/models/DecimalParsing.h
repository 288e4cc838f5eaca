#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

/// A whole decimal number: an optional "+" or "-", then digits only, within 64 bits. Anything else
/// (spaces, a fraction, an empty text) gives nothing.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

} // namespace korvane
