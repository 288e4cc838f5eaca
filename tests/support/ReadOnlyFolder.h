#pragma once

#include <filesystem>
#include <sys/stat.h>

namespace korvane::test {

/// While this lives, no file can be made, renamed or removed in the folder, as on a read-only disk:
/// its write permission is taken away and, for the superuser, whom permissions do not bind, it is
/// made immutable. holds() tells whether the system let it be refused (a file system without the
/// immutable flag does not); a test that needs the refusal skips without it.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const { return m_holds; }

private:
    bool setImmutable(bool immutable) const;

    std::filesystem::path m_folder;
    mode_t m_modeBefore = 0;
    bool m_immutable = false;
    bool m_holds = false;
};

} // namespace korvane::test
