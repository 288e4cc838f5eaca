#include "models/CollectionExporter.h"

#include "models/CsvText.h"
#include "models/FileNames.h"
#include "models/JsonText.h"
#include "models/MarkdownText.h"
#include "models/UnicodeText.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace korvane::CollectionExporter {

namespace {

struct FormatRow
{
    Format format;
    std::string_view raw;
    std::string_view label;
    std::string_view extension;
};

constexpr std::array<FormatRow, 4> kFormats = {{
    {Format::markdown, "markdown", "Markdown (.md)", "md"},
    {Format::csv, "csv", "CSV (.csv)", "csv"},
    {Format::plainText, "plainText", "Plain Text (.txt)", "txt"},
    {Format::json, "json", "JSON (.json)", "json"},
}};

const FormatRow& row(Format format)
{
    return *std::find_if(kFormats.begin(), kFormats.end(), [format](const FormatRow& r) { return r.format == format; });
}

// A name as a Markdown line shows it: on one line, its markup shown as written.
std::string markdownLine(std::string_view text)
{
    return MarkdownText::escaped(UnicodeText::onOneLine(text));
}

// A note as the nested item under its entry: every line of it indented to the item's text, so that a
// blank line inside the note does not end the item and leave the rest detached from its app.
std::string markdownNote(std::string_view note)
{
    const std::string escaped = MarkdownText::escaped(note);
    std::string item = "  - ";
    std::size_t start = 0;
    for (std::size_t end = escaped.find('\n'); end != std::string::npos; end = escaped.find('\n', start)) {
        item.append(escaped, start, end - start + 1);
        start = end + 1;
        // A blank line stays empty: the indentation of the lines after it keeps them in the item.
        if (start < escaped.size() && escaped[start] != '\n') {
            item += "    ";
        }
    }
    return item.append(escaped, start);
}

// The developer as the Markdown and plain-text lines show it (`line`): " — " and the seller, when there is
// one, on the line of the entry's name.
std::string sellerSuffix(const CollectionEntry& entry, std::string (*line)(std::string_view))
{
    return entry.sellerName && !entry.sellerName->empty() ? " \u2014 " + line(*entry.sellerName) : std::string();
}

std::string csvPlatform(Platform platform)
{
    switch (platform) {
    case Platform::iphone:
        return "iPhone";
    case Platform::ipad:
        return "iPad";
    case Platform::mac:
        break;
    }
    return "Mac";
}

std::string uppercasedAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string joinedLines(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += lines[i];
    }
    return joined + "\n";
}

} // namespace

std::string_view rawValue(Format format)
{
    return row(format).raw;
}

std::optional<Format> formatFromRaw(std::string_view raw)
{
    const auto found =
        std::find_if(kFormats.begin(), kFormats.end(), [raw](const FormatRow& r) { return r.raw == raw; });
    return found != kFormats.end() ? std::optional(found->format) : std::nullopt;
}

std::string_view menuLabel(Format format)
{
    return row(format).label;
}

std::string_view fileExtension(Format format)
{
    return row(format).extension;
}

std::string storePageAddress(const CollectionEntry& entry)
{
    return "https://apps.apple.com/" + entry.country + "/app/id" + std::to_string(entry.trackId);
}

std::string markdown(const AppCollection& collection, const std::vector<CollectionEntry>& entries)
{
    // The heading and each entry's line are one line each, whatever the names hold.
    std::vector<std::string> lines = {"# " + markdownLine(collection.name), "",
                                      std::to_string(entries.size()) + (entries.size() == 1 ? " app" : " apps"), ""};
    for (const CollectionEntry& entry : entries) {
        lines.push_back("- [" + markdownLine(entry.name) + "](" + storePageAddress(entry) + ")" +
                        sellerSuffix(entry, markdownLine));
        const std::string_view note = UnicodeText::trimmed(entry.note);
        if (!note.empty()) {
            lines.push_back(markdownNote(note));
        }
    }
    return joinedLines(lines, "\n");
}

std::string csv(const std::vector<CollectionEntry>& entries)
{
    std::vector<std::string> lines = {"Name,Developer,Platform,Storefront,Note,App Store URL"};
    for (const CollectionEntry& entry : entries) {
        lines.push_back(CsvText::line({CsvText::field(entry.name), CsvText::field(entry.sellerName.value_or("")),
                                       csvPlatform(entry.platform()), CsvText::field(uppercasedAscii(entry.country)),
                                       CsvText::field(entry.note), CsvText::field(storePageAddress(entry))}));
    }
    return joinedLines(lines, "\n");
}

std::string plainText(const std::vector<CollectionEntry>& entries)
{
    std::vector<std::string> blocks;
    for (const CollectionEntry& entry : entries) {
        blocks.push_back(UnicodeText::shownOnOneLine(entry.name) + sellerSuffix(entry, UnicodeText::shownOnOneLine) +
                         "\n" + storePageAddress(entry));
    }
    return joinedLines(blocks, "\n\n");
}

std::string json(const AppCollection& collection, const std::vector<CollectionEntry>& entries)
{
    try {
        auto apps = nlohmann::json::array();
        for (const CollectionEntry& entry : entries) {
            apps.push_back({{"trackId", entry.trackId},
                            {"name", entry.name},
                            {"developer", entry.sellerName.value_or("")},
                            {"platform", std::string(korvane::rawValue(entry.platform()))},
                            {"storefront", entry.country},
                            {"note", entry.note},
                            {"url", storePageAddress(entry)}});
        }
        const nlohmann::json document = {
            {"name", collection.name}, {"count", entries.size()}, {"apps", std::move(apps)}};
        // nlohmann's object keeps its keys sorted and never escapes "/".
        return withEscapedControls(document.dump(2)) + "\n";
    } catch (const nlohmann::json::exception&) {
        return "{}\n";
    }
}

std::string text(Format format, const AppCollection& collection, const std::vector<CollectionEntry>& entries)
{
    switch (format) {
    case Format::markdown:
        return markdown(collection, entries);
    case Format::csv:
        return csv(entries);
    case Format::plainText:
        return plainText(entries);
    case Format::json:
        break;
    }
    return json(collection, entries);
}

std::string proposedFileName(const AppCollection& collection, Format format)
{
    return FileNames::safe(collection.name, "Collection", "." + std::string(fileExtension(format)));
}

} // namespace korvane::CollectionExporter
