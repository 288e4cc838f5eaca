#include "platform/RecordCoding.h"

#include "models/StrictJson.h"
#include "models/UnicodeText.h"
#include "platform/KeyedArchive.h"
#include "platform/StoreError.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace korvane::RecordCoding {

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
    // A damaged text reads as the command line shows it, each ill-formed sequence U+FFFD, not as none.
    return UnicodeText::repairedUtf8(statement.columnText(column));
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
