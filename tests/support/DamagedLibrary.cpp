#include "support/DamagedLibrary.h"

#include "platform/SqliteConnection.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::test {

namespace {

/// The pages of the table and of its indexes, and the size of a page.
struct TablePages
{
    std::set<std::int64_t> numbers;
    std::int64_t size = 0;
};

std::string fullPath(const std::filesystem::path& file)
{
    return std::filesystem::weakly_canonical(file).string();
}

/// Moves what the write-ahead log holds into the file, so that the table's pages are read from there.
void checkpoint(SqliteConnection& connection)
{
    SqliteStatement statement = connection.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (statement.step() && statement.columnInteger(0) != 0) {
        throw std::runtime_error("the store's write-ahead log could not be checkpointed: a reader holds it");
    }
}

TablePages pagesOf(const std::filesystem::path& storeFile, const std::string& table)
{
    SqliteConnection connection(storeFile, SqliteConnection::Mode::readWrite);
    checkpoint(connection);
    TablePages pages;
    SqliteStatement size = connection.prepare("PRAGMA page_size");
    size.step();
    pages.size = size.columnInteger(0);
    SqliteStatement statement = connection.prepare(
        "SELECT DISTINCT pageno FROM dbstat WHERE name IN (SELECT name FROM sqlite_schema WHERE tbl_name = ?1)");
    statement.bind(1, std::string_view(table));
    while (statement.step()) {
        pages.numbers.insert(statement.columnInteger(0));
    }
    if (pages.numbers.empty()) {
        throw std::runtime_error("the store has no table " + table);
    }
    return pages;
}

/// A file system for SQLite that passes everything to the default one but fails chosen reads of
/// chosen files. It is the process's default from its start, so it sees every connection.
class FailingReadsVfs
{
public:
    static FailingReadsVfs& instance()
    {
        static FailingReadsVfs vfs;
        return vfs;
    }

    void failReads(const std::string& file, TablePages pages)
    {
        std::lock_guard lock(m_mutex);
        m_failing[file] = std::move(pages);
    }

    void allowReads(const std::string& file)
    {
        std::lock_guard lock(m_mutex);
        m_failing.erase(file);
    }

private:
    struct File
    {
        sqlite3_file base;
        std::string* path;
        sqlite3_file* real;
    };

    FailingReadsVfs()
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "korvane-failing-reads";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &FailingReadsVfs::open;
        m_methods = sqlite3_io_methods{};
        m_methods.iVersion = 3;
        m_methods.xClose = &FailingReadsVfs::close;
        m_methods.xRead = &FailingReadsVfs::read;
        m_methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xWrite(real(f), data, amount, offset);
        };
        m_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m_methods.xSync = [](sqlite3_file* f, int flags) {
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m_methods.xLock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xLock(real(f), level);
        };
        m_methods.xUnlock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xUnlock(real(f), level);
        };
        m_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m_methods.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        m_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m_methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m_methods.xShmBarrier = [](sqlite3_file* f) {
            real(f)->pMethods->xShmBarrier(real(f));
        };
        m_methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        };
        m_methods.xFetch = &FailingReadsVfs::fetch;
        m_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return real(f)->pMethods->xUnfetch(real(f), offset, page);
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }

    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto& self = instance();
        auto* shim = reinterpret_cast<File*>(file);
        shim->base.pMethods = nullptr;
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        shim->path = nullptr;
        int rc = self.m_real->xOpen(self.m_real, name, shim->real, flags, outFlags);
        if (rc != SQLITE_OK || shim->real->pMethods == nullptr) {
            return rc;
        }
        if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr) {
            shim->path = new std::string(name);
        }
        shim->base.pMethods = &self.m_methods;
        return rc;
    }

    static int close(sqlite3_file* file)
    {
        auto* shim = reinterpret_cast<File*>(file);
        delete shim->path;
        shim->path = nullptr;
        return shim->real->pMethods->xClose(shim->real);
    }

    bool fails(const File& file, sqlite3_int64 offset, int amount)
    {
        if (file.path == nullptr || amount <= 0) {
            return false;
        }
        std::lock_guard lock(m_mutex);
        auto found = m_failing.find(*file.path);
        if (found == m_failing.end()) {
            return false;
        }
        const auto& pages = found->second;
        // Pages are numbered from 1.
        const std::int64_t first = offset / pages.size + 1;
        const std::int64_t last = (offset + amount - 1) / pages.size + 1;
        auto page = pages.numbers.lower_bound(first);
        return page != pages.numbers.end() && *page <= last;
    }

    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        if (instance().fails(*reinterpret_cast<File*>(file), offset, amount)) {
            return SQLITE_IOERR_READ;
        }
        return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
    }

    /// A memory-mapped page bypasses read(): a failing one is refused, so SQLite reads it instead.
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
    {
        if (instance().fails(*reinterpret_cast<File*>(file), offset, amount)) {
            *page = nullptr;
            return SQLITE_OK;
        }
        return real(file)->pMethods->xFetch(real(file), offset, amount, page);
    }

    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    std::mutex m_mutex;
    std::map<std::string, TablePages> m_failing;
};

// Registered before main, so that every connection of a test program that can fail reads opens through it.
[[maybe_unused]] const bool failingReadsRegistered = (FailingReadsVfs::instance(), true);

} // namespace

void damageTable(const std::filesystem::path& storeFile, const std::string& table)
{
    const TablePages pages = pagesOf(storeFile, table);
    std::fstream file(storeFile, std::ios::in | std::ios::out | std::ios::binary);
    const std::vector<char> garbage(static_cast<std::size_t>(pages.size), '\xff');
    for (std::int64_t page : pages.numbers) {
        file.seekp((page - 1) * pages.size);
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    file.flush();
    if (!file) {
        throw std::runtime_error("the store file could not be damaged: " + storeFile.string());
    }
}

FailingTableReads::FailingTableReads(const std::filesystem::path& storeFile, const std::string& table)
    : m_file(fullPath(storeFile))
{
    FailingReadsVfs::instance().failReads(m_file, pagesOf(storeFile, table));
}

FailingTableReads::~FailingTableReads()
{
    FailingReadsVfs::instance().allowReads(m_file);
}

} // namespace korvane::test
