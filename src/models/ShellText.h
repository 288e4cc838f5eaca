#pragma once

#include <string>
#include <string_view>

namespace korvane {

/// The shortest text that reads back as the same double, with a decimal point ("5.0", "4.99").
std::string roundTripText(double value);

/// A value in double quotes ("photo editor"), or in single quotes when the shell would read
/// anything inside double quotes differently.
std::string quotedWord(std::string_view value);

/// A value as it stands when it holds only characters the shell takes literally, else single-quoted.
std::string shellWord(std::string_view value);

} // namespace korvane
