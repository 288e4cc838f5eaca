#include "platform/RecordCoding.h"

#include "models/StrictJson.h"
#include "platform/KeyedArchive.h"
#include "platform/StoreError.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace korvane::RecordCoding {

namespace {

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        bool overlong =
            (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

void bind(SqliteStatement& statement, int index, std::int64_t value)
{
    statement.bind(index, value);
}

void bind(SqliteStatement& statement, int index, double value)
{
    if (std::isfinite(value)) {
        statement.bind(index, value);
    } else {
        statement.bindNull(index);
    }
}

void bind(SqliteStatement& statement, int index, bool value)
{
    statement.bind(index, std::int64_t{value ? 1 : 0});
}

void bind(SqliteStatement& statement, int index, const std::string& value)
{
    statement.bind(index, std::string_view(value));
}

void bind(SqliteStatement& statement, int index, Date value)
{
    bind(statement, index, value.referenceTime());
}

void bind(SqliteStatement& statement, int index, const std::vector<std::string>& value)
{
    // Lists of text are ours alone to read: a JSON array. Text that is not UTF-8 is replaced
    // rather than refused, so one odd name cannot fail a whole save.
    statement.bind(
        index, std::string_view(nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void bind(SqliteStatement& statement, int index, const std::vector<std::int64_t>& value)
{
    statement.bindBlob(index, KeyedArchive::encodeIntegers(value));
}

void bind(SqliteStatement& statement, int index, RecordId value)
{
    if (!value.isPermanent()) {
        throw StoreError("A relationship points at a record that was never inserted");
    }
    statement.bind(index, value.value);
}

std::optional<std::int64_t> readInteger(const SqliteStatement& statement, int column)
{
    if (statement.columnType(column) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    return statement.columnInteger(column);
}

std::optional<double> readReal(const SqliteStatement& statement, int column)
{
    int type = statement.columnType(column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
        return std::nullopt;
    }
    double value = statement.columnReal(column);
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> readBoolean(const SqliteStatement& statement, int column)
{
    if (statement.columnType(column) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    return statement.columnInteger(column) != 0;
}

std::optional<std::string> readText(const SqliteStatement& statement, int column)
{
    if (statement.columnType(column) != SQLITE_TEXT) {
        return std::nullopt;
    }
    std::string_view text = statement.columnText(column);
    if (!isUtf8(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<Date> readDate(const SqliteStatement& statement, int column)
{
    std::optional<double> seconds = readReal(statement, column);
    if (!seconds) {
        return std::nullopt;
    }
    return Date::fromReferenceTime(*seconds);
}

std::optional<std::vector<std::string>> readStringList(const SqliteStatement& statement, int column)
{
    std::optional<std::string> text = readText(statement, column);
    if (!text) {
        return std::nullopt;
    }
    nlohmann::json parsed = StrictJson::parseOrDiscarded(*text);
    if (!parsed.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    values.reserve(parsed.size());
    for (const auto& element : parsed) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        values.push_back(element.get<std::string>());
    }
    return values;
}

std::optional<std::vector<std::int64_t>> readIntegerList(const SqliteStatement& statement, int column)
{
    if (statement.columnType(column) != SQLITE_BLOB) {
        return std::nullopt;
    }
    return KeyedArchive::decodeIntegers(statement.columnBlob(column));
}

std::optional<RecordId> readRecordId(const SqliteStatement& statement, int column)
{
    std::optional<std::int64_t> value = readInteger(statement, column);
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return RecordId{*value};
}

} // namespace korvane::RecordCoding
