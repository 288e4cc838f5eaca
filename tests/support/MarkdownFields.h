#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvane::test {

/// A place where a Markdown export writes a text from the store or the user.
struct MarkdownField
{
    std::string name;
    /// The export with `text` in the field.
    std::function<std::string(const std::string& text)> markdown;
    /// For a field of one line: the beginnings of the lines the text "Great", a line break and "App"
    /// must give. Empty for a text of many lines, whose line breaks stay.
    std::vector<std::string> lines;
};

/// Every such place of the review export, the app report and the collection export. Their dates are
/// in the zone and locale of the caller.
std::vector<MarkdownField> markdownFields();

} // namespace korvane::test
