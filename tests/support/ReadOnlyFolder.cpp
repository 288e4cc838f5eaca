/*
 * Takes write permission away from a folder for an object's lifetime, then tries to create a file
 * there to learn whether the refusal really works. The destructor undoes the steps in reverse,
 * because an immutable folder would also refuse the chmod that restores its mode.
 */
#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvane::test {

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
    struct stat before
    {};

    if (::stat(m_folder.c_str(), &before) != 0) {
        return;
    }
    // Only the permission bits are kept: a folder with 0755 is remembered as such and becomes
    // 0555.
    m_modeBefore = before.st_mode & 07777;
    ::chmod(m_folder.c_str(), m_modeBefore & ~mode_t{0222});
    if (::geteuid() == 0) {
        m_immutable = setImmutable(true);
    }
    // Refused only when a file cannot be made there.
    const auto probe = m_folder / ".refusal-probe";
    const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        ::unlink(probe.c_str());
    }
    m_holds = descriptor < 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable) {
        setImmutable(false);
    }
    if (m_modeBefore != 0) {
        ::chmod(m_folder.c_str(), m_modeBefore);
    }
}

bool ReadOnlyFolder::setImmutable(bool immutable) const
{
    const int descriptor = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool set = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        // The flags just read are written back with one bit changed, so the folder's other
        // attributes stay.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return set;
}

} // namespace korvane::test
