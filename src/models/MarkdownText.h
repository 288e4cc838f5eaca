#pragma once

#include <string>
#include <string_view>

namespace korvane::MarkdownText {

/// A text from the store or the user as Markdown that shows it as written: every character that
/// starts emphasis, code, a link, an image, raw HTML, an entity, a table cell or a strikethrough is
/// escaped with a backslash, and so is what starts a heading, a quote or a list at the start of a
/// line. Its line breaks stay where they are, each a line feed; the controls `UnicodeText::isActingControl`
/// names are left out and ill-formed UTF-8 becomes U+FFFD.
std::string escaped(std::string_view text);

} // namespace korvane::MarkdownText
