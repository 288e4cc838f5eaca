#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::CLICommands {

/// A price in the user's locale: in the currency's format with a code, else a plain number with two
/// fraction digits.
std::string formatPrice(double price, const std::optional<std::string>& currency);

/// A percentage as a whole number of the user's locale, ties to even ("12" for 12.5).
std::string wholePercentText(double percent);

/// A number with exactly one fraction digit in the user's locale ("4.0").
std::string oneDecimalText(double value);

/// A whole number with the locale's grouping separators ("12,345").
std::string groupedIntegerText(std::int64_t value);

/// A count in the locale's compact notation ("12K").
std::string compactCountText(std::int64_t value);

/// "4.5 (12K)": an average with one fraction digit and its count in compact notation.
std::string ratingText(double average, std::int64_t count);

/// A table cell: padded with spaces to the column's width, or followed by exactly one space when it
/// is as wide as the column or wider. Widths count characters as a reader sees them.
std::string padCell(std::string_view cell, std::size_t width);

/// The text unchanged when it has at most `maxCharacters` characters, else its first `keep`
/// characters followed by "…".
std::string truncated(std::string_view text, std::size_t maxCharacters, std::size_t keep);

/// Store text of one line cut to at most `maxCharacters` characters: `truncated(terminalLine(text),
/// maxCharacters, keep)`, reading only as much of a long text as those characters take.
std::string truncatedLine(std::string_view text, std::size_t maxCharacters, std::size_t keep);

/// The parts joined with the separator ("\n" for the lines of a text, which never ends with one).
std::string joined(const std::vector<std::string>& parts, std::string_view separator = "\n");

/// A storefront code in capitals for headings ("us" becomes "US").
std::string upperCasedCode(std::string code);

/// Store text of many lines made safe for a terminal: each line break one newline, other control
/// characters than tab removed, and the bidirectional overrides and isolates; invalid UTF-8 becomes
/// U+FFFD (`UnicodeText::withShownLineBreaks`).
std::string terminalSafe(std::string_view text);

/// Store text of a field of one line (a name, a cell, a value beside its label) made safe for a
/// terminal as `terminalSafe`, its line breaks made spaces, so that it never starts a line of its own.
std::string terminalLine(std::string_view text);

} // namespace korvane::CLICommands
