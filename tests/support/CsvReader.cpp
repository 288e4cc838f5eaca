#include "support/CsvReader.h"

namespace korvane::test {

std::vector<std::vector<std::string>> readCsv(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool rowHasText = false;
    const auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row.clear();
        rowHasText = false;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else {
                quoted = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            rowHasText = true;
            break;
        case ',':
            endField();
            rowHasText = true;
            break;
        case '\r':
        case '\n':
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            endRow();
            break;
        default:
            field += c;
            rowHasText = true;
        }
    }
    if (rowHasText || !row.empty()) {
        endRow();
    }
    return rows;
}

} // namespace korvane::test
