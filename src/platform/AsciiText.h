#pragma once

#include <string>
#include <string_view>

namespace korvane::AsciiText {

/// Equal when they differ only in the case of ASCII letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// The text with ASCII letters in lower case; other bytes unchanged.
std::string lowered(std::string_view text);

/// The text with ASCII letters in upper case; other bytes unchanged.
std::string uppered(std::string_view text);

/// The text without the spaces and tabs at either end.
std::string_view trimmed(std::string_view text);

} // namespace korvane::AsciiText
