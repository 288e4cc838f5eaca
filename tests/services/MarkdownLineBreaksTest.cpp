#include "support/LocaleGuard.h"
#include "support/MarkdownFields.h"
#include "support/TextLines.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace korvane {

namespace test {} // namespace test

namespace {

using test::MarkdownField;

struct LineBreak
{
    std::string name;
    std::string text;
};

void PrintTo(const LineBreak& lineBreak, std::ostream* out)
{
    *out << lineBreak.name;
}

const std::vector<LineBreak> kLineBreakKinds = {
    {"LineFeed", "\n"},
    {"CarriageReturnAndLineFeed", "\r\n"},
    {"CarriageReturn", "\r"},
    {"BlankLine", "\n\n"},
    {"VerticalTab", "\v"},
    {"FormFeed", "\f"},
    {"NextLine", "\xC2\x85"},
    {"LineSeparator", "\u2028"},
    {"ParagraphSeparator", "\u2029"},
};

std::vector<MarkdownField> fieldsOfOneLine()
{
    std::vector<MarkdownField> fields = test::markdownFields();
    std::erase_if(fields, [](const MarkdownField& field) { return field.lines.empty(); });
    return fields;
}

class MarkdownLineBreaksTest : public ::testing::TestWithParam<std::tuple<MarkdownField, LineBreak>>
{
protected:
    test::LocaleGuard m_locale{"en_US.UTF-8", "UTC"};
};

// A store text with a line break in it never ends a heading, a table row or a field of one line early:
// the rest of it would stand as a paragraph of its own, or out of the quote.
TEST_P(MarkdownLineBreaksTest, AStoreTextStaysOnItsLine)
{
    const auto& [field, lineBreak] = GetParam();
    const std::string markdown = field.markdown("Great" + lineBreak.text + "App");
    const std::vector<std::string> lines = test::linesOf(markdown);
    for (const std::string& wanted : field.lines) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&wanted](const std::string& line) { return line.starts_with(wanted); });
        EXPECT_TRUE(found) << "no line begins \"" << wanted << "\" in:\n" << markdown;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMarkdownExport, MarkdownLineBreaksTest,
                         ::testing::Combine(::testing::ValuesIn(fieldsOfOneLine()),
                                            ::testing::ValuesIn(kLineBreakKinds)),
                         [](const auto& row) {
                             return std::get<0>(row.param).name + "With" + std::get<1>(row.param).name;
                         });

} // namespace
} // namespace korvane
