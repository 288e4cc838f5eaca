/*
 * Converts file bytes to text and content types to extensions. Bytes that are not valid UTF-8
 * become empty text, so a caller cannot tell them from an empty file.
 */
#include "models/FileDocument.h"

#include "models/UnicodeText.h"

namespace korvane {

TextDocument TextDocument::read(std::string_view bytes)
{
    return {UnicodeText::isValidUtf8(bytes) ? std::string(bytes) : std::string()};
}

std::string_view fileExtension(ContentType type)
{
    switch (type) {
    case ContentType::plainText:
        return "txt";
    case ContentType::markdown:
        return "md";
    case ContentType::json:
        return "json";
    case ContentType::commaSeparatedText:
        return "csv";
    case ContentType::html:
        return "html";
    // Leaves the switch so that the final return serves both PDF and a value outside the enum.
    case ContentType::pdf:
        break;
    }
    return "pdf";
}

} // namespace korvane
