#include "cli/CLILocalStore.h"

#include "cli/CLIError.h"
#include "cli/CLIScratchCleanup.h"
#include "platform/AppPaths.h"
#include "platform/KeyedArchive.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>

namespace korvane {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"", "-wal", "-shm"};
// About 3,000 years either way: dates beyond it come from no clock and break calendar arithmetic.
constexpr double kLargestDateSeconds = 1.0e11;

std::string percentEncoded(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

// A random UUID in its canonical upper-case form, as the scratch folder's name needs.
std::string randomUuid()
{
    std::random_device device;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = device();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
        }
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0xF];
    }
    return text;
}

// Opening is lazy in SQLite: only a read shows whether a WAL store can be read in place (its
// companion files may be missing in a folder we cannot write, or the application may hold the
// database exclusively).
bool canRead(sqlite3* db)
{
    sqlite3_stmt* probe = nullptr;
    const bool prepared =
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr) == SQLITE_OK;
    const bool read = prepared && probe != nullptr && sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return read;
}

// A signal during the removal still finds the folder armed and finishes it.
void removeScratchFolder(const fs::path& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    CLIScratchCleanup::disarm();
}

CLIError noData()
{
    return CLIError(CLIError::Code::notFound, "Korvane has no data yet.",
                    {"Open Korvane once, add something, then try again."});
}

// Opening a FIFO or a device waits for a writer or reads what is no database: only regular files
// (or links to them) are opened or copied.
void refuseIrregularFiles(const fs::path& storeFile)
{
    for (const auto suffix : kCompanionSuffixes) {
        fs::path file = storeFile;
        file += suffix;
        std::error_code error;
        const auto status = fs::status(file, error);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            throw CLIError(CLIError::Code::internalFailure,
                           "Korvane's database cannot be read: " + file.string() + " is not a regular file.");
        }
    }
}

} // namespace

CLILocalStore::CLILocalStore(sqlite3* handle, std::optional<fs::path> scratch)
    : m_handle(handle)
    , m_scratch(std::move(scratch))
{}

CLILocalStore::CLILocalStore(CLILocalStore&& other) noexcept
    : m_handle(other.m_handle)
    , m_scratch(std::move(other.m_scratch))
{
    other.m_handle = nullptr;
    other.m_scratch.reset();
}

CLILocalStore::~CLILocalStore()
{
    close();
}

CLILocalStore CLILocalStore::open()
{
    return open(AppPaths::storeFile());
}

CLILocalStore CLILocalStore::open(const fs::path& storeFile)
{
    std::error_code error;
    CLIScratchCleanup::removeAbandoned(AppPaths::temporaryDir());
    if (!fs::exists(storeFile, error)) {
        throw noData();
    }
    refuseIrregularFiles(storeFile);
    if (sqlite3* db = openReadOnly(storeFile)) {
        return CLILocalStore(db, std::nullopt);
    }
    const fs::path scratch = makeScratchCopy(storeFile);
    if (sqlite3* db = openReadOnly(scratch / "default.store")) {
        return CLILocalStore(db, scratch);
    }
    removeScratchFolder(scratch);
    throw CLIError(CLIError::Code::internalFailure, "Korvane's database could not be opened for reading.");
}

std::string CLILocalStore::readOnlyUri(const fs::path& file)
{
    return "file:" + percentEncoded(file.string()) + "?mode=ro";
}

sqlite3* CLILocalStore::openReadOnly(const fs::path& file)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(readOnlyUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (result != SQLITE_OK || !canRead(db)) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

fs::path CLILocalStore::makeScratchCopy(const fs::path& storeFile)
{
    const fs::path folder = AppPaths::temporaryDir() / (std::string(CLIScratchCleanup::kFolderPrefix) + randomUuid());
    // Made by us alone and readable by nobody else: the copy holds the user's data.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        throw fs::filesystem_error("Could not make a scratch folder", folder,
                                   std::error_code(errno, std::generic_category()));
    }
    try {
        CLIScratchCleanup::arm(folder);
        for (const auto suffix : kCompanionSuffixes) {
            fs::path source = storeFile;
            source += suffix;
            if (fs::is_regular_file(source)) {
                fs::copy_file(source, folder / ("default.store" + std::string(suffix)));
            }
        }
    } catch (...) {
        removeScratchFolder(folder);
        throw;
    }
    return folder;
}

CLILocalStore::Statement CLILocalStore::prepare(std::string_view sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        CLICommands::throwDatabaseError(m_handle);
    }
    return Statement(m_handle, statement);
}

bool CLILocalStore::hasTable(std::string_view name) const
{
    Statement statement = prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.bind(1, name);
    bool found = false;
    while (statement.step()) {
        found = found || !statement.isNull(0);
    }
    return found;
}

bool CLILocalStore::hasColumn(std::string_view table, std::string_view column) const
{
    Statement statement = prepare("SELECT name FROM pragma_table_info(?) WHERE name = ?");
    statement.bind(1, table);
    statement.bind(2, column);
    bool found = false;
    while (statement.step()) {
        found = found || !statement.isNull(0);
    }
    return found;
}

void CLILocalStore::close()
{
    if (m_handle != nullptr) {
        sqlite3_close(m_handle);
        m_handle = nullptr;
    }
    if (m_scratch) {
        removeScratchFolder(*m_scratch);
        m_scratch.reset();
    }
}

CLILocalStore::Statement::Statement(sqlite3* db, sqlite3_stmt* statement)
    : m_db(db)
    , m_statement(statement)
{}

CLILocalStore::Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

CLILocalStore::Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void CLILocalStore::Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        CLICommands::throwDatabaseError(m_db);
    }
}

void CLILocalStore::Statement::bindReal(int index, double value)
{
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK) {
        CLICommands::throwDatabaseError(m_db);
    }
}

void CLILocalStore::Statement::bind(int index, std::string_view text)
{
    if (sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        CLICommands::throwDatabaseError(m_db);
    }
}

bool CLILocalStore::Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    CLICommands::throwDatabaseError(m_db);
}

bool CLILocalStore::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::optional<std::string> CLILocalStore::Statement::text(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    const auto* characters = sqlite3_column_text(m_statement, column);
    if (characters == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(characters),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::optional<std::int64_t> CLILocalStore::Statement::integer(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return sqlite3_column_int64(m_statement, column);
}

std::optional<double> CLILocalStore::Statement::real(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return sqlite3_column_double(m_statement, column);
}

std::optional<bool> CLILocalStore::Statement::boolean(int column) const
{
    const auto value = integer(column);
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

std::optional<Date> CLILocalStore::Statement::date(int column) const
{
    const auto seconds = real(column);
    if (!seconds || !(std::fabs(*seconds) < kLargestDateSeconds)) {
        return std::nullopt;
    }
    return Date::fromReferenceTime(*seconds);
}

std::optional<std::span<const std::uint8_t>> CLILocalStore::Statement::blob(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::optional<std::vector<std::int64_t>> CLILocalStore::archivedIntArray(int column, const Statement& row)
{
    const auto bytes = row.blob(column);
    return bytes ? KeyedArchive::decodeIntegers(*bytes) : std::nullopt;
}

namespace CLICommands {

void rejectArguments(const std::vector<std::string>& positional, const std::string& command)
{
    if (!positional.empty()) {
        throw CLIError(CLIError::Code::validation, command + " takes no arguments, only options.",
                       {"korvane " + command + " --json"});
    }
}

void throwDatabaseError(sqlite3* db)
{
    throw CLIError(CLIError::Code::internalFailure,
                   std::string("Could not read Korvane's database: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace CLICommands

} // namespace korvane
