/*
 * Turns scripted fractions into answers within the asked range, after noting that range.
 */
#include "support/FakeRandomSource.h"

#include <algorithm>

namespace korvane::test {

FakeRandomSource::FakeRandomSource(std::vector<double> fractions)
    : m_fractions(std::move(fractions))
{}

double FakeRandomSource::uniform(double low, double high)
{
    std::lock_guard lock(m_mutex);
    m_ranges.emplace_back(low, high);
    if (m_fractions.empty()) {
        return low;
    }
    // m_next runs on past the end; min() holds the index at the last fraction.
    const double fraction = m_fractions[std::min(m_next, m_fractions.size() - 1)];
    ++m_next;
    // A quarter of 10 to 20 gives 12.5; from 1 up, high is returned exactly.
    return fraction >= 1.0 ? high : low + fraction * (high - low);
}

std::vector<std::pair<double, double>> FakeRandomSource::ranges() const
{
    std::lock_guard lock(m_mutex);
    return m_ranges;
}

} // namespace korvane::test
