#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::CLICommands {

/// "korvane 1.2 (build 57)".
std::string versionLine();

/// The version line from bundle-style values; a missing version reads "unknown", a missing build "?".
std::string versionLine(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build);

/// The help text for a topic word (exact, case-sensitive); the general help for none or any other word.
std::string helpText(std::optional<std::string_view> topic);

/// Prints the help text and one line feed.
void usage(std::ostream& out, std::optional<std::string_view> topic);

/// Word wrap at spaces, counting characters as a reader sees them. Blank input lines vanish; a word
/// longer than `width` stands alone on its own line.
std::vector<std::string> wrap(std::string_view text, int width);

} // namespace korvane::CLICommands
