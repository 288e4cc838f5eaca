#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korvane::test {

/// A reader of the store that does not go through the persistence layer: a plain read-only SQLite
/// connection opened by a `file:` URI, as the command line opens the store.
class ReadOnlyDatabase
{
public:
    struct Null
    {
        bool operator==(const Null&) const = default;
    };

    using Blob = std::vector<std::uint8_t>;
    using Cell = std::variant<Null, std::int64_t, double, std::string, Blob>;
    using Row = std::vector<Cell>;

    explicit ReadOnlyDatabase(const std::filesystem::path& file)
    {
        std::string uri = "file:" + percentEncoded(file.string()) + "?mode=ro";
        if (sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open " + uri + ": " + message);
        }
    }

    ~ReadOnlyDatabase() { sqlite3_close(m_db); }

    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    std::vector<Row> query(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_db));
        }
        std::vector<Row> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                row.push_back(cell(statement, i));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        return rows;
    }

    /// The one value of a query that selects one column of one row.
    Cell value(const std::string& sql) const
    {
        auto rows = query(sql);
        if (rows.size() != 1 || rows[0].size() != 1) {
            throw std::runtime_error(sql + ": expected one value");
        }
        return rows[0][0];
    }

    /// The column names of a table, in table order.
    std::vector<std::string> columns(const std::string& table) const
    {
        std::vector<std::string> names;
        for (const auto& row : query("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid")) {
            names.push_back(std::get<std::string>(row[0]));
        }
        return names;
    }

private:
    static std::string percentEncoded(const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string encoded;
        for (unsigned char c : path) {
            bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain) {
                encoded += static_cast<char>(c);
            } else {
                encoded += '%';
                encoded += hex[c >> 4];
                encoded += hex[c & 0xF];
            }
        }
        return encoded;
    }

    static Cell cell(sqlite3_stmt* statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        case SQLITE_BLOB: {
            auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
            return Blob(data, data + sqlite3_column_bytes(statement, column));
        }
        default:
            return Null{};
        }
    }

    sqlite3* m_db = nullptr;
};

} // namespace korvane::test
