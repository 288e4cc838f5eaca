/*
 * Lists the files this process still holds under a folder by reading Linux's /proc, and uses the
 * list to report what a finished test left open. end() takes the list before it drops the folders,
 * since it needs their root path.
 */
#include "support/RowFolders.h"

#include <fstream>
#include <set>

namespace korvane::test {

std::vector<std::string> openFilesUnder(const std::filesystem::path& root)
{
    std::error_code unresolved;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(root, unresolved);
    // The links in /proc hold resolved paths, hence the resolved root. The slash keeps /tmp/a from
    // matching /tmp/ab.
    const std::string prefix = (unresolved ? root : resolved).string() + '/';
    std::set<std::string> open;
    std::error_code unreadable;
    for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd", unreadable)) {
        std::error_code gone;
        const std::string target = std::filesystem::read_symlink(descriptor.path(), gone).string();
        if (!gone && target.starts_with(prefix)) {
            open.insert(target);
        }
    }
    // A mapping outlives the descriptor it was made from, so the descriptors alone would miss it.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (const auto at = line.find(prefix); at != std::string::npos) {
            open.insert(line.substr(at));
        }
    }
    return {open.begin(), open.end()};
}

void RowFolders::begin()
{
    m_folders.reset();
    m_folders.emplace();
}

std::string RowFolders::end()
{
    if (!m_folders) {
        return {};
    }
    std::string told;
    for (const std::string& file : openFilesUnder(m_folders->root())) {
        told += (told.empty() ? "Still open after the test: " : ", ") + file;
    }
    m_folders.reset();
    return told;
}

} // namespace korvane::test
