#pragma once

#include <cstddef>
#include <string>

namespace korvane::test {

/// JSON arrays nested `levels` deep, "[[…]]": a document no store reply looks like, and a million levels
/// of it fit in 2 MB.
inline std::string nestedArrays(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

/// As deep as the crash reproducers go: far past any bound a reader could put on the stack.
inline constexpr std::size_t kMillionLevels = 1'000'000;

} // namespace korvane::test
