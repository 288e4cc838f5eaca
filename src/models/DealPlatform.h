#pragma once

#include "models/EnumTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// Which platforms' deals the deals page shows; the page decides which app counts as a Mac app.
enum class DealPlatform
{
    all,
    mac,
    phone,
};

inline constexpr std::array kAllDealPlatforms = {DealPlatform::all, DealPlatform::mac, DealPlatform::phone};

std::string_view rawValue(DealPlatform platform);
std::string_view label(DealPlatform platform);
/// The name of the symbol shown beside the label.
std::string_view symbolName(DealPlatform platform);
std::optional<DealPlatform> dealPlatformFromRaw(std::string_view raw);

/// An unset or unknown stored value reads as all.
DealPlatform storedDealPlatform(const std::optional<std::string>& raw);

template <>
inline constexpr auto enumReader<DealPlatform> = dealPlatformFromRaw;

} // namespace korvane
