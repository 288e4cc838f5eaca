/*
 * Formats numbers and text for use in a shell command line. The two word functions scan the value
 * first and share singleQuoted as the fallback for characters the shell might interpret.
 */
#include "models/ShellText.h"

#include <charconv>
#include <cmath>

namespace korvane {

namespace {

// Takes an unsigned char because UTF-8 bytes are negative where char is signed and would pass for
// control characters.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Inside double quotes the shell still expands $, ` and \ (and ! in an interactive shell).
bool readsLiterallyInDoubleQuotes(std::string_view value)
{
    for (const char c : value) {
        if (c == '"' || c == '$' || c == '`' || c == '\\' || c == '!' || isControl(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool isLiteralWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '+' || c == ',' || c == ':' || c == '@' || c == '%' || c == '/' || c == '=';
}

std::string singleQuoted(std::string_view value)
{
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace

std::string roundTripText(double value)
{
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Keeps fixed notation within the 64-byte buffer, which 1e300 written out in full would
    // overrun.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 5 becomes "5.0", while "1e+16", "inf" and "nan" contain one of these letters and stay as
    // they are.
    if (text.find_first_of(".en") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string quotedWord(std::string_view value)
{
    if (readsLiterallyInDoubleQuotes(value)) {
        return "\"" + std::string(value) + "\"";
    }
    return singleQuoted(value);
}

std::string shellWord(std::string_view value)
{
    for (const char c : value) {
        if (!isLiteralWordCharacter(c)) {
            return singleQuoted(value);
        }
    }
    // An empty value must become '' or the word would vanish from the command line.
    return value.empty() ? singleQuoted(value) : std::string(value);
}

} // namespace korvane
