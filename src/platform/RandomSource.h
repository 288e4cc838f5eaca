#pragma once

#include <mutex>
#include <random>

namespace korvane {

/// A source of random numbers that tests replace with fixed values.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    /// A number drawn uniformly from the closed range [low, high].
    virtual double uniform(double low, double high) = 0;
};

class SystemRandomSource final : public RandomSource
{
public:
    SystemRandomSource();

    double uniform(double low, double high) override;

    static SystemRandomSource& shared();

private:
    std::mutex m_mutex;
    std::mt19937_64 m_engine;
};

} // namespace korvane
