#include "models/PriceChange.h"

#include <cmath>

namespace korvane::PriceChange {

namespace {

constexpr double kWhole = 100;

// 10 for one fraction digit: amounts are divided by it rather than multiplied by 0.1, which would
// write 33.300000000000004 for 33.3.
double scaleOf(int fractionDigits)
{
    return std::pow(10.0, fractionDigits);
}

} // namespace

std::optional<double> percent(double previous, double current, int fractionDigits)
{
    if (!(previous > 0) || !std::isfinite(previous) || !std::isfinite(current)) {
        return std::nullopt;
    }
    const double scale = scaleOf(fractionDigits);
    const double rounded = std::round((current - previous) / previous * kWhole * scale) / scale;
    const double change = -shownDrop(-rounded, fractionDigits, current <= 0);
    return change == 0 ? 0.0 : change;
}

std::optional<double> dropPercent(double previous, double current, int fractionDigits)
{
    const std::optional<double> change = percent(previous, current, fractionDigits);
    // Subtracted from 0 rather than negated: no change is 0, never -0.
    return change ? std::optional<double>(0 - *change) : std::nullopt;
}

double shownDrop(double dropPercent, int fractionDigits, bool nowFree)
{
    const double scale = scaleOf(fractionDigits);
    if (!nowFree && dropPercent * scale >= kWhole * scale - 0.5) {
        return (kWhole * scale - 1) / scale;
    }
    return dropPercent;
}

} // namespace korvane::PriceChange
