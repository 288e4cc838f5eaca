/*
 * Writes a byte count as short text in decimal units, where 1 KB is 1000 bytes; counts below that
 * are given in bytes.
 */
#include "models/ByteCountFormatter.h"

#include "models/UserLocale.h"

#include <array>
#include <cmath>

namespace korvane {

namespace {

struct Unit
{
    const char* name;
    double size;
    int fractionDigits;
};

// Larger units show more fraction digits: a gigabyte more finely than a kilobyte.
constexpr std::array<Unit, 5> kUnits = {{
    {"PB", 1e15, 2},
    {"TB", 1e12, 2},
    {"GB", 1e9, 2},
    {"MB", 1e6, 1},
    {"KB", 1e3, 0},
}};

} // namespace

std::string fileByteCountText(std::int64_t bytes)
{
    if (bytes == 0) {
        return "Zero KB";
    }
    // Converted before taking the absolute value, since the lowest int64 has no positive
    // counterpart.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    if (magnitude < 1000) {
        return std::to_string(bytes) + (magnitude == 1 ? " byte" : " bytes");
    }
    // The first unit that fits wins, so kUnits must run from largest to smallest: 1,500,000 skips
    // GB and becomes 1.5 of MB.
    for (const Unit& unit : kUnits) {
        if (magnitude >= unit.size) {
            return UserLocale::numberText(static_cast<double>(bytes) / unit.size, unit.fractionDigits) + " " +
                   unit.name;
        }
    }
    return std::to_string(bytes) + " bytes";
}

} // namespace korvane
