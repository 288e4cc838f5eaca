#pragma once

#include <filesystem>

namespace korvane::test {

/// The disk under a store file, full while this lives: every write that needs room the store's
/// files do not have yet fails as the system fails it on a full disk (ENOSPC), for every
/// connection of the process, those opened before included; what the files hold stays readable.
/// SQLite, and the store above it, meet the full disk as they would a real one. The store's log
/// is emptied first, so that its next change needs new room.
class FullDisk
{
public:
    explicit FullDisk(const std::filesystem::path& storeFile);
    ~FullDisk();

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    /// Room again, before this goes.
    void free();

private:
    std::filesystem::path m_storeFile;
    bool m_full = true;
};

} // namespace korvane::test
