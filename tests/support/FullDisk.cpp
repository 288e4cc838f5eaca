/*
 * Puts a VFS of its own between SQLite and the system's, which passes file calls on but refuses
 * growth to stores listed in a shared set. diskOpen wraps each file and notes the store it belongs
 * to; diskWrite and diskShmMap look that store up at each call, so connections already open are
 * affected too. FullDisk empties the store's log, then lists the store; free or the destructor
 * takes it off again. Both sides build their keys with storeKey, so different spellings of one
 * path meet.
 */
#include "support/FullDisk.h"

#include "platform/SqliteConnection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvane::test {

namespace {

// The store files whose disk is full, by the store's path as SQLite names it.
std::mutex fullStoresMutex;
std::set<std::string> fullStores;

// Null stands for a file SQLite opened without a name, such as a temporary one; it is never full.
bool isFull(const char* store)
{
    const std::lock_guard<std::mutex> lock(fullStoresMutex);
    return store != nullptr && fullStores.contains(store);
}

std::string storeKey(const std::filesystem::path& file)
{
    // Resolves links and dots, and accepts a path whose last parts do not exist yet, such as a
    // database about to be created.
    return std::filesystem::weakly_canonical(file).string();
}

// The store a file of SQLite's belongs to: the database itself, its log or its shared memory.
std::string storeOfFile(const char* name)
{
    std::string store = name;
    // At most one suffix is cut: "/tmp/a.db-wal" gives "/tmp/a.db", while "/tmp/a.db" stays as it
    // is.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::size_t length = std::strlen(suffix);
        if (store.size() > length && store.compare(store.size() - length, length, suffix) == 0) {
            store.resize(store.size() - length);
            break;
        }
    }
    return storeKey(store);
}

// A file of the system's own VFS, behind the one the disk's fullness is checked in.
struct DiskFile
{
    // Must stay the first member: SQLite hands the callbacks a sqlite3_file pointer, which they
    // cast back to DiskFile.
    sqlite3_file file;
    // Allocated by strdup in diskOpen and freed in diskClose; null for a file without a name.
    char* store;
    // Points just behind this struct, into the same block that SQLite allocated, so it is never
    // freed by itself.
    sqlite3_file* real;
};

sqlite3_vfs* systemVfs = nullptr;

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<DiskFile*>(file)->real;
}

const char* storeOf(sqlite3_file* file)
{
    return reinterpret_cast<DiskFile*>(file)->store;
}

// Frees the store's name whatever the real close returns; the memory of the file objects stays
// SQLite's to release.
int diskClose(sqlite3_file* file)
{
    const int result = real(file)->pMethods->xClose(real(file));
    std::free(reinterpret_cast<DiskFile*>(file)->store);
    return result;
}

int diskRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

// As the system's VFS answers a write the disk has no room for.
int diskWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (isFull(storeOf(file))) {
        sqlite3_int64 size = 0;
        real(file)->pMethods->xFileSize(real(file), &size);
        // Overwriting what the file already holds needs no room. With a size of 8192, 4096 bytes
        // at offset 4096 pass, and at offset 8192 they are refused whole, with nothing written.
        if (offset + amount > size) {
            errno = ENOSPC;
            return SQLITE_FULL;
        }
    }
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int diskTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int diskSync(sqlite3_file* file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int diskFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int diskLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int diskUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int diskCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int diskFileControl(sqlite3_file* file, int operation, void* argument)
{
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int diskSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int diskDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Growing the shared memory writes to its file; on a full disk the system's VFS fails that as an
// I/O error, the cause left in errno.
int diskShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** mapped)
{
    // Without extend the call asks only for memory that is already there, so it goes on to the
    // system's VFS even on a full disk.
    if (extend != 0 && isFull(storeOf(file))) {
        std::error_code missing;
        const auto size = std::filesystem::file_size(std::string(storeOf(file)) + "-shm", missing);
        // Pages count from 0: with a page size of 32768, page 1 needs a file of 65536 bytes. A
        // file that already has them can be mapped, and a missing one counts as too small.
        const auto needed = static_cast<std::uintmax_t>(page + 1) * static_cast<std::uintmax_t>(pageSize);
        if (missing || size < needed) {
            *mapped = nullptr;
            errno = ENOSPC;
            return SQLITE_IOERR_SHMSIZE;
        }
    }
    return real(file)->pMethods->xShmMap(real(file), page, pageSize, extend, mapped);
}

int diskShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void diskShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int diskShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int diskFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, page);
}

int diskUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

// Version 3 tells SQLite that the shared memory methods, which its write-ahead log uses, and the
// two fetch methods are present. The entries must keep the order of sqlite3_io_methods.
const sqlite3_io_methods diskMethods = {3,
                                        diskClose,
                                        diskRead,
                                        diskWrite,
                                        diskTruncate,
                                        diskSync,
                                        diskFileSize,
                                        diskLock,
                                        diskUnlock,
                                        diskCheckReservedLock,
                                        diskFileControl,
                                        diskSectorSize,
                                        diskDeviceCharacteristics,
                                        diskShmMap,
                                        diskShmLock,
                                        diskShmBarrier,
                                        diskShmUnmap,
                                        diskFetch,
                                        diskUnfetch};

int diskOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* disk = reinterpret_cast<DiskFile*>(file);
    disk->file.pMethods = nullptr;
    disk->store = nullptr;
    // The system's file object starts right behind this one, in the extra room that szOsFile asks
    // for.
    disk->real = reinterpret_cast<sqlite3_file*>(disk + 1);
    const int result = systemVfs->xOpen(systemVfs, name, disk->real, flags, outFlags);
    // SQLite closes a file whenever its methods are set, even after a failed open. So the wrapper
    // sets its own exactly when the real file has some, and diskClose then has a real file to
    // close.
    if (disk->real->pMethods != nullptr) {
        disk->store = name != nullptr ? strdup(storeOfFile(name).c_str()) : nullptr;
        disk->file.pMethods = &diskMethods;
    }
    return result;
}

sqlite3_vfs diskVfs;

// Every connection the test program opens goes through the disk, from the start.
const bool diskInstalled = [] {
    // Initialising registers the system's VFS, so it has to come before the lookup of the default
    // one.
    sqlite3_initialize();
    systemVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the system's functions for deleting files, checking access, time and the
    // like; only opening is replaced.
    diskVfs = *systemVfs;
    diskVfs.zName = "korvane-test-disk";
    // SQLite allocates this many bytes for each file: the wrapper and the system's own object
    // after it.
    diskVfs.szOsFile = static_cast<int>(sizeof(DiskFile)) + systemVfs->szOsFile;
    diskVfs.xOpen = diskOpen;
    diskVfs.pNext = nullptr;
    // The 1 makes this the default VFS, which connections that name none will use.
    return sqlite3_vfs_register(&diskVfs, 1) == SQLITE_OK;
}();

} // namespace

FullDisk::FullDisk(const std::filesystem::path& storeFile)
    : m_storeFile(storeFile)
{
    if (!diskInstalled) {
        throw std::runtime_error("the test disk is not installed");
    }
    {
        // The inner scope closes this connection before the log is measured and the store is
        // marked full.
        SqliteConnection connection(storeFile, SqliteConnection::Mode::readWrite);
        connection.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::error_code missing;
    // For a missing log file_size returns the largest value and sets the error code, so the second
    // test is what lets a missing log count as empty.
    if (std::filesystem::file_size(storeFile.string() + "-wal", missing) > 0 && !missing) {
        throw std::runtime_error("the store's log could not be emptied: a connection still reads");
    }
    const std::lock_guard<std::mutex> lock(fullStoresMutex);
    fullStores.insert(storeKey(storeFile));
}

FullDisk::~FullDisk()
{
    free();
}

void FullDisk::free()
{
    // Only the first call erases, so the destructor after an early free does not remove an entry
    // that another FullDisk has since added for the same store.
    if (m_full) {
        m_full = false;
        const std::lock_guard<std::mutex> lock(fullStoresMutex);
        fullStores.erase(storeKey(m_storeFile));
    }
}

} // namespace korvane::test
