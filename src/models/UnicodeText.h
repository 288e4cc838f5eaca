#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unicode/utf8.h>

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

/// Calls `visit(c, bytes)` for each character of a UTF-8 text in order: its code point and its bytes, or
/// -1 and the bytes of an ill-formed sequence, which ends at the first byte that does not continue it (so
/// that byte is read on its own next).
template <class Visit>
void forEachCharacter(std::string_view text, Visit&& visit)
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        visit(static_cast<std::int32_t>(c),
              text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
}

/// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view bytes);

/// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD; well-formed text unchanged.
std::string repairedUtf8(std::string_view bytes);

/// True for a character that a terminal or a notification service acts on instead of showing it: a
/// C0 control other than line feed and tab, DEL, a C1 control, or a bidirectional override or isolate
/// (U+202A to U+202E, U+2066 to U+2069), which shows the text after it in another order than stored.
bool isActingControl(char32_t c);

/// The text without the characters `isActingControl` names, each ill-formed UTF-8 sequence replaced
/// by U+FFFD. A byte that does not continue its sequence ends it and is read on its own, so that no
/// control is swallowed into a damaged sequence and passed on.
std::string withoutActingControls(std::string_view text);

} // namespace korvane::UnicodeText
