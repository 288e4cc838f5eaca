#include "platform/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

SystemRandomSource::SystemRandomSource()
    : m_engine(std::random_device{}())
{}

double SystemRandomSource::uniform(double low, double high)
{
    if (!(low < high)) {
        return low;
    }
    // The distribution is half-open; widening by one step makes the upper bound reachable.
    std::uniform_real_distribution<double> distribution(low, std::nextafter(high, std::numeric_limits<double>::max()));
    std::lock_guard lock(m_mutex);
    return std::min(distribution(m_engine), high);
}

SystemRandomSource& SystemRandomSource::shared()
{
    static SystemRandomSource source;
    return source;
}

} // namespace korvane
