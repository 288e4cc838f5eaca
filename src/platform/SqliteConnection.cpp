#include "platform/SqliteConnection.h"

#include "platform/StoreError.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr int kBusyTimeoutMs = 10000;

std::string message(sqlite3* db)
{
    if (db == nullptr) {
        return "out of memory";
    }
    // A full disk met while growing the store's shared-memory or log file comes back as an I/O
    // error ("disk I/O error"); the system's own code names the cause.
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && sqlite3_system_errno(db) == ENOSPC) {
        return sqlite3_errstr(SQLITE_FULL);
    }
    return sqlite3_errmsg(db);
}

// A store made here is the user's alone: its file is made with mode 600 before SQLite opens it, and
// SQLite gives the "-wal" and "-shm" files it makes beside it the store's own mode. A file that is
// already there keeps the mode the user gave it.
void createOwnerOnlyFile(const std::filesystem::path& file)
{
    const int descriptor =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK) {
        throw StoreError("Could not prepare a statement of the store: " + message(db));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

void SqliteStatement::fail(const char* doing) const
{
    const std::string reason = message(m_db);
    throw StoreError(std::string("Could not ") + doing + ": " + reason, reason);
}

void SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) {
        fail("bind a value");
    }
}

void SqliteStatement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        fail("bind a value");
    }
}

void SqliteStatement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK) {
        fail("bind a value");
    }
}

void SqliteStatement::bind(int index, std::string_view text)
{
    if (sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        fail("bind a value");
    }
}

void SqliteStatement::bindBlob(int index, std::span<const std::uint8_t> bytes)
{
    // A zero-length blob is still a blob, not NULL.
    static const std::uint8_t kEmpty = 0;
    const void* data = bytes.empty() ? &kEmpty : bytes.data();
    if (sqlite3_bind_blob64(m_statement, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        fail("bind a value");
    }
}

bool SqliteStatement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    std::string text = message(m_db);
    sqlite3_reset(m_statement);
    throw StoreError("The store refused a statement: " + text, text);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_statement, column);
}

std::int64_t SqliteStatement::columnInteger(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::columnReal(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string_view SqliteStatement::columnText(int column) const
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    int length = sqlite3_column_bytes(m_statement, column);
    return text ? std::string_view(text, static_cast<std::size_t>(length)) : std::string_view();
}

std::span<const std::uint8_t> SqliteStatement::columnBlob(int column) const
{
    auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    int length = sqlite3_column_bytes(m_statement, column);
    return data ? std::span<const std::uint8_t>(data, static_cast<std::size_t>(length))
                : std::span<const std::uint8_t>();
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, Mode mode)
{
    int flags = mode == Mode::readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (mode == Mode::readWrite) {
        createOwnerOnlyFile(file);
    }
    int rc = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = message(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError("Could not open the store at " + file.string() + ": " + text);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_db);
}

void SqliteConnection::execute(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        const std::string text = message(m_db);
        throw StoreError("The store refused a statement: " + text, text);
    }
}

} // namespace korvane
