#pragma once

#include <filesystem>
#include <string>

namespace korvane::test {

/// Overwrites every page of `table` and of its indexes in the store file so that SQLite reads them as
/// "database disk image is malformed", as a torn write or a failing disk leaves a file; the schema
/// stays readable, so the store still opens. Checkpoints the write-ahead log first. A connection that
/// is open keeps the pages it cached until another connection writes, so damage the table before the
/// application opens the store, or write something afterwards.
void damageTable(const std::filesystem::path& storeFile, const std::string& table);

/// While it lives, every read of a page of `table` (or of its indexes) from the store file fails with
/// an I/O error ("disk I/O error"), for every connection of the process; the file stays intact, so the
/// same reads succeed again once it is gone. The pages are those the table has when it is made. The
/// same caching holds as for damageTable().
class FailingTableReads
{
public:
    FailingTableReads(const std::filesystem::path& storeFile, const std::string& table);
    ~FailingTableReads();

    FailingTableReads(const FailingTableReads&) = delete;
    FailingTableReads& operator=(const FailingTableReads&) = delete;

private:
    std::string m_file;
};

} // namespace korvane::test
