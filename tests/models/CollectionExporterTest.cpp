/*
 * Checks how a collection of apps is written out as text and under what file name it is offered.
 * Whole exports are compared with golden files for each format, and smaller Markdown cases spell
 * out their expected text in place. Further tests pin the format names, the cleaning of file
 * names, and the document types that carry text or raw bytes. The entry and toolsEntries helpers
 * build the input, chosen so that one list exercises several escaping rules together.
 */
#include "models/CollectionExporter.h"

#include "models/FileDocument.h"
#include "models/FileNames.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using CollectionExporter::Format;

// The platform is passed as raw text, not as a checked value, which lets toolsEntries include one
// that is not known. Fields not set here keep their defaults.
CollectionEntry entry(std::int64_t trackId, std::string name, std::optional<std::string> seller,
                      std::string platformRaw, std::string country, std::string note)
{
    CollectionEntry result;
    result.trackId = trackId;
    result.name = std::move(name);
    result.sellerName = std::move(seller);
    result.platformRaw = std::move(platformRaw);
    result.country = std::move(country);
    result.note = std::move(note);
    return result;
}

// Quoting in CSV, notes of blanks only, a missing and an empty seller, an unknown platform, a
// storefront in lower case, and the same entry twice.
std::vector<CollectionEntry> toolsEntries()
{
    const CollectionEntry reader = entry(444, "Reader", "Ink Co", "ipad", "us", "");
    return {entry(111, "Sketch, Pro", "Foo, Inc.", "mac", "us", "  Great for \"diagrams\"  "),
            entry(222, "Notes", std::nullopt, "iphone", "gb", "\n  "),
            entry(333, "Pad \"Quote\"", "", "watch", "de", "Line one\nLine two"), reader, reader};
}

std::string extension(Format format)
{
    return std::string(CollectionExporter::fileExtension(format));
}

TEST(CollectionExporterTest, EveryFormatWritesItsGoldenFile)
{
    const AppCollection tools("Tools/Work", "folder");
    const AppCollection empty("Empty", "folder");
    // Walks the exporter's own list of formats, so a new format needs both a tools-work and an
    // empty golden file with its extension before this passes. The comparison is exact, down to
    // line endings and the final newline.
    for (const Format format : CollectionExporter::kAllFormats) {
        SCOPED_TRACE(std::string(CollectionExporter::rawValue(format)));
        EXPECT_EQ(CollectionExporter::text(format, tools, toolsEntries()),
                  test::readOwnFixture("collections/tools-work." + extension(format)));
        EXPECT_EQ(CollectionExporter::text(format, empty, {}),
                  test::readOwnFixture("collections/empty." + extension(format)));
    }
}

TEST(CollectionExporterTest, MarkdownCountsAppsInTheSingularForOne)
{
    const AppCollection collection("Games", "folder");
    const CollectionEntry one = entry(1, "Alpha", "Maker", "mac", "us", "");
    EXPECT_EQ(CollectionExporter::markdown(collection, {one}),
              "# Games\n\n1 app\n\n- [Alpha](https://apps.apple.com/us/app/id1) \u2014 Maker\n");
    // The same entry given twice counts as two apps; duplicates are not merged.
    EXPECT_NE(CollectionExporter::markdown(collection, {one, one}).find("\n2 apps\n"), std::string::npos);
}

// Markdown ends a list item at a blank line unless the lines after it are indented to the item's text.
TEST(CollectionExporterTest, MarkdownKeepsEveryLineOfANoteInItsEntrysItem)
{
    const AppCollection collection("Games", "folder");
    // The note mixes both kinds of line ending. The output uses plain newlines, leaves blank lines
    // unindented, indents later lines by four spaces to match the text after "  - ", drops the
    // trailing newline, and escapes the "#" so that it does not become a heading.
    const CollectionEntry noted = entry(1, "Alpha", "Maker", "mac", "us", "First\n\nSecond\r\n\r\n# Third\n");
    EXPECT_EQ(CollectionExporter::markdown(collection, {noted}),
              "# Games\n\n1 app\n\n- [Alpha](https://apps.apple.com/us/app/id1) \u2014 Maker\n"
              "  - First\n\n    Second\n\n    \\# Third\n");
}

TEST(CollectionExporterTest, FormatsHaveTheirLabelsExtensionsAndRawValues)
{
    struct Row
    {
        Format format;
        std::string raw, label, extension;
    };

    // Raw values are tested in both directions, so formatFromRaw must undo rawValue. Note that
    // plainText differs from its extension, txt.
    const std::vector<Row> rows = {{Format::markdown, "markdown", "Markdown (.md)", "md"},
                                   {Format::csv, "csv", "CSV (.csv)", "csv"},
                                   {Format::plainText, "plainText", "Plain Text (.txt)", "txt"},
                                   {Format::json, "json", "JSON (.json)", "json"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(CollectionExporter::rawValue(row.format), row.raw);
        EXPECT_EQ(CollectionExporter::formatFromRaw(row.raw), row.format);
        EXPECT_EQ(CollectionExporter::menuLabel(row.format), row.label);
        EXPECT_EQ(CollectionExporter::fileExtension(row.format), row.extension);
    }
    // Matching is exact: a capital letter or a shortened name gives no format, not a default one.
    EXPECT_EQ(CollectionExporter::formatFromRaw("Markdown"), std::nullopt);
    EXPECT_EQ(CollectionExporter::formatFromRaw("text"), std::nullopt);
}

TEST(CollectionExporterTest, ProposedFileNamesKeepOneFileInTheChosenFolder)
{
    struct Row
    {
        std::string name;
        Format format;
        std::string expected;
    };

    // Slashes and control characters are removed while dots stay, so "../../etc/passwd" becomes
    // "....etcpasswd", a single name with no folder in it. A name left empty falls back to
    // "Collection". The explicit length 9 is needed because a plain literal would end at its zero
    // byte after "Work".
    const std::vector<Row> rows = {
        {"To try", Format::markdown, "To try.md"},
        {"To try", Format::csv, "To try.csv"},
        {"v1.2 tools", Format::plainText, "v1.2 tools.txt"},
        {"../../etc/passwd", Format::json, "....etcpasswd.json"},
        {std::string("Work\0Play", 9), Format::csv, "WorkPlay.csv"},
        {"Line\nbreak\ttab", Format::markdown, "Linebreaktab.md"},
        {"/", Format::markdown, "Collection.md"},
        {"", Format::json, "Collection.json"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(CollectionExporter::proposedFileName(AppCollection(row.name, "folder"), row.format), row.expected);
    }
    // A name made only of dots would mean a folder, so the fallback given by the caller is used.
    EXPECT_EQ(FileNames::safe("..", "Reviews"), "Reviews");
    EXPECT_EQ(FileNames::safe("Caf\u00e9 \u2014 R\u00e9sum\u00e9", "x"), "Caf\u00e9 \u2014 R\u00e9sum\u00e9");
}

TEST(FileDocumentTest, TextReadsAsUtf8OrNothingAndBytesTravelUnchanged)
{
    EXPECT_EQ(TextDocument::read("Caf\xc3\xa9\n").text, "Caf\xc3\xa9\n");
    // The byte e9 alone starts a UTF-8 sequence that never finishes. The whole text is then empty;
    // the valid "Caf" before it is not kept.
    EXPECT_EQ(TextDocument::read("Caf\xe9").text, "");
    EXPECT_EQ(TextDocument::read("").text, "");
    // The length 7 keeps the final zero byte. With ff in it this is not valid UTF-8 either, yet
    // the CSV and JSON documents must return it unchanged, because they carry bytes and do not
    // decode them.
    const std::string bytes("a,b\r\n\xff\0", 7);
    EXPECT_EQ(CSVDocument::read(bytes).bytes(), bytes);
    EXPECT_EQ(JSONDocument::read(bytes).bytes(), bytes);
    EXPECT_EQ(fileExtension(ContentType::commaSeparatedText), "csv");
    EXPECT_EQ(fileExtension(ContentType::html), "html");
}

} // namespace
} // namespace korvane
