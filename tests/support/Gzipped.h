#pragma once

#include <string>
#include <string_view>

namespace korvane::test {

enum class GzipLevel
{
    standard,
    fastest,
};

/// The text as one gzip member, as a host that stores its files compressed sends them.
std::string gzipped(std::string_view text, GzipLevel level = GzipLevel::standard);

} // namespace korvane::test
