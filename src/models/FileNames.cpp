/*
 * Turns untrimmed text into a file name by dropping bytes, then shortening. `safe` filters the
 * name, picks the fallback if nothing is left and passes the result to `fittedBefore`, which does
 * the cutting; `fitted` splits off an extension and uses the same cut.
 */
#include "models/FileNames.h"

#include "models/TextMetrics.h"

#include <algorithm>

namespace korvane::FileNames {

namespace {

/// A longer text after the last dot is part of the name, not its extension.
constexpr std::size_t kLongestNameExtension = 16;

constexpr std::string_view kEllipsis = "\u2026";

} // namespace

std::string cleaned(std::string_view name)
{
    std::string kept;
    kept.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // `kept` stays empty until a byte is accepted, so a whole run of leading dashes goes:
        // "--a-b" gives "a-b". Bytes of multi-byte UTF-8 characters are 0x80 or above and pass.
        if (c != '/' && byte >= 0x20 && byte != 0x7f && !(c == '-' && kept.empty())) {
            kept += c;
        }
    }
    const bool onlyDots = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '.'; });
    return onlyDots ? std::string() : kept;
}

std::string fittedBefore(std::string_view stem, std::string_view ending)
{
    if (stem.size() + ending.size() <= kLongestFileName) {
        return std::string(stem) + std::string(ending);
    }
    // For ".json" the room is 255 - (5 + 3) = 247 bytes. The `min` keeps the unsigned subtraction
    // from wrapping when the ending is very long.
    const std::size_t room = kLongestFileName - std::min(kLongestFileName, ending.size() + kEllipsis.size());
    return std::string(graphemePrefixWithin(stem, room)) + std::string(kEllipsis) + std::string(ending);
}

std::string fitted(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 starts no extension, so ".profile" is cut as a plain stem.
    const bool hasExtension = dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestNameExtension;
    return hasExtension ? fittedBefore(name.substr(0, dot), name.substr(dot)) : fittedBefore(name, {});
}

std::string safe(std::string_view name, std::string_view fallback, std::string_view ending)
{
    const std::string kept = cleaned(name);
    return fittedBefore(kept.empty() ? fallback : kept, ending);
}

} // namespace korvane::FileNames
