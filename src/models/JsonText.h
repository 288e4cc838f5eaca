#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvane {

/// The one pretty JSON form of exported files and command output: two-space indentation, keys sorted
/// at every level, "/" written as is, invalid UTF-8 replaced. Nothing when the value holds a number
/// that is not finite, which JSON cannot express.
std::optional<std::string> prettyJsonText(const nlohmann::json& value);

} // namespace korvane
