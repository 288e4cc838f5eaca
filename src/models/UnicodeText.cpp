#include "models/UnicodeText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace korvane::UnicodeText {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

constexpr std::array<std::string_view, 7> kLineBreaks = {"\n",       "\r",           "\v",          "\f",
                                                         "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

} // namespace

std::size_t lineBreakLength(std::string_view text, bool atEnd)
{
    for (const auto lineBreak : kLineBreaks) {
        if (atEnd ? text.ends_with(lineBreak) : text.starts_with(lineBreak)) {
            return lineBreak.size();
        }
    }
    return 0;
}

std::string onOneLine(std::string_view text)
{
    std::string line;
    bool apart = false;
    while (!text.empty()) {
        if (const std::size_t length = lineBreakLength(text)) {
            apart = !line.empty();
            text.remove_prefix(length);
            continue;
        }
        if (apart) {
            line += ' ';
            apart = false;
        }
        line += text.front();
        text.remove_prefix(1);
    }
    return line;
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string caseFolded(std::string_view text, bool turkic)
{
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string repairedUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return withReplacedCharacters(bytes,
                                  [](std::int32_t c) { return c < 0 ? std::optional(kReplacement) : std::nullopt; });
}

bool isActingControl(char32_t c)
{
    if (c == U'\n' || c == U'\t') {
        return false;
    }
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string withoutActingControls(std::string_view text)
{
    return withReplacedCharacters(text, [](std::int32_t c) -> std::optional<std::string_view> {
        if (c < 0) {
            return kReplacement;
        }
        return isActingControl(static_cast<char32_t>(c)) ? std::optional(std::string_view()) : std::nullopt;
    });
}

std::string withShownLineBreaks(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = text.starts_with("\r\n") ? 2 : lineBreakLength(text);
        if (length > 0) {
            lines += '\n';
        } else {
            lines += text.front();
            length = 1;
        }
        text.remove_prefix(length);
    }
    return withoutActingControls(lines);
}

std::string shownOnOneLine(std::string_view text)
{
    return withoutActingControls(onOneLine(text));
}

} // namespace korvane::UnicodeText
