#pragma once

#include "models/Date.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

namespace hashing {

// Declared first so that each overload sees the others whatever the nesting (optional of vector of ...).
template <typename T>
void combine(std::size_t& seed, const T& value);
template <typename T>
void combine(std::size_t& seed, const std::optional<T>& value);
template <typename T>
void combine(std::size_t& seed, const std::vector<T>& values);
inline void combine(std::size_t& seed, const Date& date);

template <typename T>
void combine(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + static_cast<std::size_t>(0x9e3779b97f4a7c15ULL) + (seed << 6) + (seed >> 2);
}

template <typename T>
void combine(std::size_t& seed, const std::optional<T>& value)
{
    combine(seed, value.has_value());
    if (value) {
        combine(seed, *value);
    }
}

template <typename T>
void combine(std::size_t& seed, const std::vector<T>& values)
{
    combine(seed, values.size());
    for (const auto& value : values) {
        combine(seed, value);
    }
}

inline void combine(std::size_t& seed, const Date& date)
{
    combine(seed, date.unixTime());
}

} // namespace hashing

/// One hash over all the given values, for records whose hash covers every field.
template <typename... Fields>
std::size_t hashValues(const Fields&... fields)
{
    std::size_t seed = 0;
    (hashing::combine(seed, fields), ...);
    return seed;
}

} // namespace korvane
