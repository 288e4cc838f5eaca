#pragma once

#include "platform/RandomSource.h"

#include <mutex>
#include <utility>
#include <vector>

namespace korvane::test {

/// Answers with fixed fractions of the asked range: 0 gives the low bound, 1 the high bound. The
/// fractions are used in turn and the last repeats; without any, every answer is the low bound.
class FakeRandomSource final : public RandomSource
{
public:
    explicit FakeRandomSource(std::vector<double> fractions = {});

    double uniform(double low, double high) override;

    /// Every range asked for, in order.
    std::vector<std::pair<double, double>> ranges() const;

private:
    mutable std::mutex m_mutex;
    std::vector<double> m_fractions;
    std::size_t m_next = 0;
    std::vector<std::pair<double, double>> m_ranges;
};

} // namespace korvane::test
