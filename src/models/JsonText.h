#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// The one pretty JSON form of exported files and command output: two-space indentation, keys sorted
/// at every level, "/" written as is, invalid UTF-8 replaced, controls escaped. Nothing when the value holds a number
/// that is not finite, which JSON cannot express.
std::optional<std::string> prettyJsonText(const nlohmann::json& value);

/// JSON text, valid UTF-8, whose strings have C0 controls escaped, with DEL, the C1 controls and the
/// bidirectional overrides and isolates (`UnicodeText::isActingControl`) written as \uXXXX escapes too:
/// the same JSON, which a terminal showing it does not act on.
std::string withEscapedControls(std::string_view json);

} // namespace korvane
