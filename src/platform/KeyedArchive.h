#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvane::KeyedArchive {

/// A binary property list in the platform's keyed-archive structure ($archiver, $version, $top,
/// $objects with UIDs) whose root object is an array of numbers, in list order.
std::vector<std::uint8_t> encodeIntegers(std::span<const std::int64_t> values);

/// Reads an archive back with a restricted reader that accepts nothing but an array of integers.
/// Every UID is checked against the object table; anything else, or a broken blob, gives nothing.
std::optional<std::vector<std::int64_t>> decodeIntegers(std::span<const std::uint8_t> blob);

} // namespace korvane::KeyedArchive
