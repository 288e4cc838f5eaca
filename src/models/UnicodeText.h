#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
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

/// The UTF-8 text with each character that is not printable ASCII passed to `replacement(c)`: its code
/// point, or -1 for an ill-formed sequence, which ends at the first byte that does not continue it (so
/// that byte is read on its own next). Where it gives a text (an `std::optional` of one), that text
/// stands for the character; the rest is copied as it is.
template <class Replacement>
std::string withReplacedCharacters(std::string_view text, Replacement&& replacement)
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::string out;
    std::size_t copiedTo = 0;
    for (int32_t i = 0; i < length;) {
        if (data[i] >= 0x20 && data[i] < 0x7F) {
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (const auto replaced = replacement(static_cast<std::int32_t>(c))) {
            out.reserve(text.size());
            out.append(text.substr(copiedTo, static_cast<std::size_t>(start) - copiedTo));
            out.append(*replaced);
            copiedTo = static_cast<std::size_t>(i);
        }
    }
    out.append(text.substr(copiedTo));
    return out;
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

/// The text as lines that show as stored: each line break `lineBreakLength` names (a carriage return
/// and line feed together count as one) becomes one line feed, so that no carriage return alone joins
/// two words or writes over a line; then `withoutActingControls`.
std::string withShownLineBreaks(std::string_view text);

/// A field of one line as it shows: `onOneLine`, then `withoutActingControls`.
std::string shownOnOneLine(std::string_view text);

} // namespace korvane::UnicodeText
