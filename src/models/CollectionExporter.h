#pragma once

#include "models/AppCollection.h"
#include "models/CollectionEntry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The texts a collection is exported as. Each writer takes the entries in the order to write
/// them (the page passes them newest first), sorts and filters nothing, and ends with one line feed.
namespace CollectionExporter {

enum class Format
{
    markdown,
    csv,
    plainText,
    json,
};

inline constexpr std::array<Format, 4> kAllFormats = {Format::markdown, Format::csv, Format::plainText, Format::json};

/// "markdown", "csv", "plainText" or "json".
std::string_view rawValue(Format format);

/// The format of a raw value; any other text gives none.
std::optional<Format> formatFromRaw(std::string_view raw);

/// The export menu's item: "Markdown (.md)", "CSV (.csv)", "Plain Text (.txt)", "JSON (.json)".
std::string_view menuLabel(Format format);

/// "md", "csv", "txt" or "json".
std::string_view fileExtension(Format format);

/// The store page of an entry: "https://apps.apple.com/" + storefront as stored + "/app/id" + track id.
std::string storePageAddress(const CollectionEntry& entry);

std::string markdown(const AppCollection& collection, const std::vector<CollectionEntry>& entries);
std::string csv(const std::vector<CollectionEntry>& entries);
std::string plainText(const std::vector<CollectionEntry>& entries);
/// Pretty-printed with sorted keys and "/" as is; "{}" when it cannot be written.
std::string json(const AppCollection& collection, const std::vector<CollectionEntry>& entries);

/// The text of the format.
std::string text(Format format, const AppCollection& collection, const std::vector<CollectionEntry>& entries);

/// The name the save dialog proposes: the collection's name, "." and the extension, without the
/// characters a file name cannot hold.
std::string proposedFileName(const AppCollection& collection, Format format);

} // namespace CollectionExporter

} // namespace korvane
