#pragma once

#include "support/TempXdg.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

/// What the process holds open under `root`: the files its descriptors point to (removed ones too)
/// and those it maps, such as a store connection's database, log and shared memory.
std::vector<std::string> openFilesUnder(const std::filesystem::path& root);

/// XDG folders of their own for each test of a Qt test class, one data row counting as a test:
/// begin() in the class's init(), end() in its cleanup(). Tests of one class share a process; in
/// folders of their own, none reads a store or settings file that another left, or that something
/// another left running (a connection, a worker's job, a late write) changes meanwhile. end() tells
/// what of the test is still open there, so that the test fails by name rather than a later one.
class RowFolders
{
public:
    /// Fresh folders for the test that starts now.
    void begin();

    /// Once the test's application and services are gone: what of the test the process still holds
    /// open in its folders, as a sentence, or empty when nothing outlived it. The folders go.
    std::string end();

    /// The folders of the test that runs; begin() made them.
    const TempXdg& folders() const { return *m_folders; }

private:
    std::optional<TempXdg> m_folders;
};

} // namespace korvane::test
