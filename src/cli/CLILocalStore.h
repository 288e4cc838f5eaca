#pragma once

#include "models/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvane {

/// The application's database opened read-only for one command run. It never writes the store and
/// never waits for the application's locks; when the file cannot be read in place it reads a
/// private scratch copy, which goes away with the handle.
class CLILocalStore
{
public:
    /// One prepared statement. Values enter only as bound parameters.
    class Statement
    {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&&) = delete;
        ~Statement();

        void bind(int index, std::int64_t value);
        void bind(int index, std::string_view text);
        /// A REAL parameter, such as a date in seconds since 2001.
        void bindReal(int index, double value);

        /// True while a row is ready; a failing step throws an internal `CLIError`, so a busy or
        /// broken database never passes for a shorter list.
        bool step();

        bool isNull(int column) const;
        std::optional<std::string> text(int column) const;
        std::optional<std::int64_t> integer(int column) const;
        std::optional<double> real(int column) const;
        std::optional<bool> boolean(int column) const;
        /// REAL seconds since 2001; a value no calendar can show (beyond about ±3,000 years) is absent.
        std::optional<Date> date(int column) const;
        /// The blob's bytes; absent for NULL and for an empty blob.
        std::optional<std::span<const std::uint8_t>> blob(int column) const;

    private:
        friend class CLILocalStore;
        Statement(sqlite3* db, sqlite3_stmt* statement);

        sqlite3* m_db;
        sqlite3_stmt* m_statement;
    };

    CLILocalStore(CLILocalStore&& other) noexcept;
    CLILocalStore& operator=(CLILocalStore&&) = delete;
    ~CLILocalStore();

    /// Opens "default.store" in the data folder; throws `CLIError` ("Korvane has no data yet." when
    /// there is none) or the file system's error of the scratch copy.
    static CLILocalStore open();
    static CLILocalStore open(const std::filesystem::path& storeFile);

    /// A read-only connection that could read the file's schema, or nothing.
    static sqlite3* openReadOnly(const std::filesystem::path& file);

    /// A new private folder (mode 0700) in the temporary folder holding copies of the store file and
    /// its "-wal" and "-shm" companions that exist. On failure the folder is removed and the error
    /// thrown.
    static std::filesystem::path makeScratchCopy(const std::filesystem::path& storeFile);

    /// The URI SQLite is given for a read-only open: the path percent-encoded.
    static std::string readOnlyUri(const std::filesystem::path& file);

    /// Prepares a statement; throws "Could not read Korvane's database: …" when SQLite refuses it.
    Statement prepare(std::string_view sql) const;

    /// An integer list stored as a keyed archive of numbers, in list order; absent for NULL, an empty
    /// blob or anything that is not such an archive.
    static std::optional<std::vector<std::int64_t>> archivedIntArray(int column, const Statement& row);

    /// Whether the database has a table of that name.
    bool hasTable(std::string_view name) const;
    /// Whether the table has a column of that name; a store of before the column was kept lacks it.
    bool hasColumn(std::string_view table, std::string_view column) const;

    const std::optional<std::filesystem::path>& scratch() const { return m_scratch; }

    /// Closes the connection and removes the scratch folder; also done by the destructor.
    void close();

private:
    CLILocalStore(sqlite3* handle, std::optional<std::filesystem::path> scratch);

    sqlite3* m_handle;
    std::optional<std::filesystem::path> m_scratch;
};

namespace CLICommands {

/// Refuses positional words for a command that takes none.
void rejectArguments(const std::vector<std::string>& positional, const std::string& command);

/// The failure of a statement that cannot be read: "Could not read Korvane's database: " + SQLite's message.
[[noreturn]] void throwDatabaseError(sqlite3* db);

} // namespace CLICommands

} // namespace korvane
