/*
 * Splits version texts at their dots into numbers and compares them piece by piece from the left,
 * so that "1.10" ranks above "1.9", which plain text order would reverse.
 */
#include "models/VersionCompare.h"

#include <algorithm>
#include <charconv>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace korvane {

namespace {

// The leading run of numeric characters (any script) read as a number; only ASCII digits read,
// so a run holding other numerals counts as 0.
std::int64_t leadingNumber(std::string_view piece)
{
    int32_t end = 0;
    const auto length = static_cast<int32_t>(piece.size());
    bool asciiOnly = true;
    while (end < length) {
        int32_t next = end;
        UChar32 c;
        U8_NEXT(piece.data(), next, length, c);
        if (c < 0 || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) {
            break;
        }
        // Other numerals extend the run without counting as readable, so one of them turns the
        // entire piece into 0 instead of cutting it short.
        asciiOnly = asciiOnly && c >= '0' && c <= '9';
        end = next;
    }
    if (end == 0 || !asciiOnly) {
        return 0;
    }
    std::int64_t value = 0;
    const auto [ptr, error] = std::from_chars(piece.data(), piece.data() + end, value);
    // A run too large for 64 bits fails to convert and counts as 0.
    return error == std::errc() && ptr == piece.data() + end ? value : 0;
}

} // namespace

std::vector<std::int64_t> versionComponents(std::string_view text)
{
    std::vector<std::int64_t> components;
    std::size_t start = 0;
    // Empty pieces are skipped, not counted as 0, so "1..2" gives 1, 2. With no dot left, `dot` is
    // the text's length and the next start ends the loop.
    while (start <= text.size()) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        if (dot > start) {
            components.push_back(leadingNumber(text.substr(start, dot - start)));
        }
        start = dot + 1;
    }
    return components;
}

int compareVersions(std::string_view a, std::string_view b)
{
    const auto ca = versionComponents(a);
    const auto cb = versionComponents(b);
    const std::size_t count = std::max(ca.size(), cb.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t x = i < ca.size() ? ca[i] : 0;
        const std::int64_t y = i < cb.size() ? cb[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

} // namespace korvane
