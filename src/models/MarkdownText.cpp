#include "models/MarkdownText.h"

#include "models/UnicodeText.h"

namespace korvane::MarkdownText {

namespace {

// Markup wherever it stands: emphasis, code, links and images, raw HTML and autolinks, entities,
// table cells, strikethrough, headings' closing marks, and the escape itself.
constexpr std::string_view kInlineMarks = "\\`*_[]<&|~#";

// Four columns of indentation make a line code, which would show the escapes themselves.
constexpr std::size_t kCodeIndent = 4;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool endsMarker(std::string_view rest)
{
    return rest.empty() || rest.front() == ' ' || rest.front() == '\t' || UnicodeText::lineBreakLength(rest) > 0;
}

// The length of an ordered list item's number at the start of `line` ("12. " or "3) "), 0 when there
// is none.
std::size_t listNumberLength(std::string_view line)
{
    std::size_t digits = 0;
    while (digits < line.size() && isDigit(line[digits])) {
        ++digits;
    }
    const bool marked = digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')') &&
                        endsMarker(line.substr(digits + 1));
    return marked ? digits : 0;
}

// Markup as the first thing on a line: a quote, a heading's underline or a thematic break ("=", "-"),
// a list item ("-", or "+" and a space).
bool startsLineMarkup(std::string_view line)
{
    switch (line.front()) {
    case '>':
    case '=':
    case '-':
        return true;
    case '+':
        return endsMarker(line.substr(1));
    default:
        return false;
    }
}

std::size_t indentationLength(std::string_view line)
{
    std::size_t length = 0;
    while (length < line.size() && (line[length] == ' ' || line[length] == '\t')) {
        ++length;
    }
    return length;
}

// The indentation at the start of a line, kept while it is too short to make the line code; a deeper
// one becomes three spaces, which Markdown shows the same in a paragraph.
std::string_view shownIndentation(std::string_view indentation)
{
    std::size_t columns = 0;
    for (const char c : indentation) {
        columns += c == '\t' ? kCodeIndent : 1;
    }
    return columns < kCodeIndent ? indentation : std::string_view("   ");
}

} // namespace

std::string escaped(std::string_view stored)
{
    // A control that a terminal or an editor acts on (a NUL, an override) is not written, and every line
    // break is a line feed: a reader of the file sees the text as the export shows it.
    const std::string shown = UnicodeText::withShownLineBreaks(stored);
    std::string_view text = shown;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool lineStart = true;
    while (!text.empty()) {
        if (const std::size_t length = UnicodeText::lineBreakLength(text)) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            lineStart = true;
            continue;
        }
        if (lineStart) {
            lineStart = false;
            const std::size_t indented = indentationLength(text);
            out += shownIndentation(text.substr(0, indented));
            text.remove_prefix(indented);
            if (text.empty() || UnicodeText::lineBreakLength(text) > 0) {
                continue;
            }
            if (const std::size_t digits = listNumberLength(text)) {
                out.append(text.substr(0, digits));
                out += '\\';
                out += text[digits];
                text.remove_prefix(digits + 1);
                continue;
            }
            if (startsLineMarkup(text)) {
                out += '\\';
            }
        }
        const char c = text.front();
        if (kInlineMarks.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
        text.remove_prefix(1);
    }
    return out;
}

} // namespace korvane::MarkdownText
