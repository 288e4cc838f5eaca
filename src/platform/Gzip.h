#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

class GzipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Inflating gzip bodies with a cap on the inflated size, so a small hostile body cannot fill memory.
namespace Gzip {

inline constexpr std::size_t kDefaultMaxInflatedBytes = 256u * 1024u * 1024u;

/// True when the bytes start with the gzip magic number.
bool isCompressed(std::string_view bytes);

/// Inflates one or more concatenated gzip members. Throws GzipError for a damaged or truncated body,
/// trailing bytes that are not gzip, or more than maxBytes of output.
std::string inflate(std::string_view bytes, std::size_t maxBytes = kDefaultMaxInflatedBytes);

/// The inflated bytes of a gzip body, or the bytes unchanged when they are not gzip.
std::string inflateIfCompressed(std::string_view bytes, std::size_t maxBytes = kDefaultMaxInflatedBytes);

} // namespace Gzip

} // namespace korvane
