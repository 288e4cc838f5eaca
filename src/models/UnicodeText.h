#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::UnicodeText {

/// Lower case by Unicode's rules, independent of the user's locale. Invalid UTF-8 becomes U+FFFD.
std::string lowercased(std::string_view text);

/// The text with Unicode's full case folding ("Straße" and "STRASSE" both give "strasse"); with
/// `turkic`, the dotted and dotless I fold as Turkish and Azerbaijani do. Invalid UTF-8 becomes U+FFFD.
std::string caseFolded(std::string_view text, bool turkic = false);

/// The text without Unicode white space and line breaks at either end.
std::string_view trimmed(std::string_view text);

/// The byte length of the line break the text starts (or, `atEnd`, ends) with, 0 when there is none:
/// a line feed, carriage return, vertical tab, form feed, next line, line or paragraph separator.
std::size_t lineBreakLength(std::string_view text, bool atEnd = false);

/// The text on one line: each run of line breaks between two pieces of it becomes one space, and
/// those at either end go.
std::string onOneLine(std::string_view text);

/// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view bytes);

/// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD; well-formed text unchanged.
std::string repairedUtf8(std::string_view bytes);

} // namespace korvane::UnicodeText
