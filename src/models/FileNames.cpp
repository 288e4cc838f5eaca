#include "models/FileNames.h"

#include <algorithm>

namespace korvane::FileNames {

std::string safe(std::string_view name, std::string_view fallback)
{
    std::string kept;
    kept.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '/' && byte >= 0x20 && byte != 0x7f) {
            kept += c;
        }
    }
    const bool onlyDots = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '.'; });
    return onlyDots ? std::string(fallback) : kept;
}

} // namespace korvane::FileNames
