#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::StorePrice {

/// Far above the dearest app or purchase in the currency with the smallest unit: a larger price is
/// no store's.
constexpr double kHighest = 1e10;

/// What a record holds in place of the store's price text when the store gave a price that cannot be
/// read: it shows wherever the price would, and older files that read the text show it too.
inline constexpr std::string_view kUnknownText = "\u2014";

/// A price read from the store or a file, or nothing when it is above `kHighest` or below zero: no
/// store sells at such a price, and sums and yearly prices made from it would overflow or mislead.
constexpr std::optional<double> readable(std::optional<double> price)
{
    return price && (*price > kHighest || *price < 0) ? std::nullopt : price;
}

/// Whether a record's price is unknown: the store named a price (its text) but gave no amount that can
/// be read. Such a price is neither free nor paid and is compared with nothing.
inline bool isUnknown(const std::optional<double>& price, const std::optional<std::string>& text)
{
    return !price && text && !text->empty();
}

/// Whether a record is free: a price of 0, or no price named at all. An unknown price is not free.
inline bool isFree(const std::optional<double>& price, const std::optional<std::string>& text)
{
    return price ? *price == 0 : !isUnknown(price, text);
}

} // namespace korvane::StorePrice
