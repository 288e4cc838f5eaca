#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvane {

/// The kinds of file an export is saved as.
enum class ContentType
{
    plainText,
    markdown,
    json,
    commaSeparatedText,
    html,
    pdf,
};

/// Text handed to the save dialog (collection and review exports, app reports). Whatever type the
/// dialog chose, the file holds the text's UTF-8 bytes unchanged.
struct TextDocument
{
    static constexpr std::array<ContentType, 4> kContentTypes = {ContentType::plainText, ContentType::json,
                                                                 ContentType::commaSeparatedText, ContentType::html};

    std::string text;

    /// A file's contents as text: empty when the bytes are not UTF-8. Never fails.
    static TextDocument read(std::string_view bytes);

    const std::string& bytes() const { return text; }
};

/// Bytes saved and read unchanged, as JSON.
struct JSONDocument
{
    static constexpr std::array<ContentType, 1> kContentTypes = {ContentType::json};

    std::string data;

    static JSONDocument read(std::string_view bytes) { return {std::string(bytes)}; }

    const std::string& bytes() const { return data; }
};

/// Bytes saved and read unchanged, as comma-separated text.
struct CSVDocument
{
    static constexpr std::array<ContentType, 1> kContentTypes = {ContentType::commaSeparatedText};

    std::string data;

    static CSVDocument read(std::string_view bytes) { return {std::string(bytes)}; }

    const std::string& bytes() const { return data; }
};

/// "txt", "md", "json", "csv", "html" or "pdf".
std::string_view fileExtension(ContentType type);

} // namespace korvane
