#pragma once

#include <optional>

namespace korvane::StorePrice {

/// Far above the dearest app or purchase in the currency with the smallest unit: a larger price is
/// no store's.
constexpr double kHighest = 1e10;

/// A price read from the store or a file, or nothing when it is above `kHighest` or below zero: no
/// store sells at such a price, and sums and yearly prices made from it would overflow or mislead.
constexpr std::optional<double> readable(std::optional<double> price)
{
    return price && (*price > kHighest || *price < 0) ? std::nullopt : price;
}

} // namespace korvane::StorePrice
