#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korvane {

/// One prepared statement. Values are only ever bound as parameters.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindNull(int index);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view text);
    void bindBlob(int index, std::span<const std::uint8_t> bytes);

    /// Runs one step: true while a row is ready, false when done. Failures throw StoreError.
    bool step();
    /// Runs the statement to its end and resets it for the next use.
    void run();
    void reset();

    int columnCount() const;
    int columnType(int column) const;
    std::int64_t columnInteger(int column) const;
    double columnReal(int column) const;
    std::string_view columnText(int column) const;
    std::span<const std::uint8_t> columnBlob(int column) const;

private:
    [[noreturn]] void fail(const char* doing) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

/// One SQLite connection to the store file.
class SqliteConnection
{
public:
    enum class Mode
    {
        readWrite,
        readOnly,
    };

    SqliteConnection(const std::filesystem::path& file, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_db; }

    /// Runs SQL without parameters (schema statements, transactions, pragmas).
    void execute(const std::string& sql);

    SqliteStatement prepare(std::string_view sql) const { return SqliteStatement(m_db, sql); }

private:
    sqlite3* m_db = nullptr;
};

} // namespace korvane
