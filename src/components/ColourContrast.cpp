/*
 * Works out the colour seen through a translucent layer and how strongly two colours contrast, the
 * latter from their relative luminance.
 */
#include "components/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

QColor composited(const QColor& top, const QColor& ground)
{
    // Only the top's alpha counts and the result is opaque: white at 0.25 over black gives 0.25 in
    // each channel.
    const double alpha = top.alphaF();
    const auto channel = [alpha](double over, double under) {
        return static_cast<float>(over * alpha + under * (1 - alpha));
    };
    return QColor::fromRgbF(channel(top.redF(), ground.redF()), channel(top.greenF(), ground.greenF()),
                            channel(top.blueF(), ground.blueF()));
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double lighter = std::max(relativeLuminance(first), relativeLuminance(second));
    const double darker = std::min(relativeLuminance(first), relativeLuminance(second));
    // The order of the arguments doesn't matter. White on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace korvane
