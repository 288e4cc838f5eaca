#include "platform/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace korvane {

namespace {

/// The most of the target's name that the pending file's name repeats, in bytes: with its dot and
/// suffix it stays within the 255 bytes a name may have.
constexpr std::size_t kPendingNameStem = 200;
/// A pending name that another file took meanwhile is drawn anew this often.
constexpr int kPendingNameAttempts = 16;
/// How far a file that stopped short is made to grow to learn why it stopped: more than a full
/// disk's last partly used block holds.
constexpr std::size_t kGrowthProbeBytes = std::size_t{1} << 20;
/// Links followed from the target before giving up, as the system does.
constexpr int kMostLinksFollowed = 40;

// The first bytes of the name, never ending inside a character.
std::string pendingStem(const std::string& name)
{
    if (name.size() <= kPendingNameStem) {
        return name;
    }
    std::size_t end = kPendingNameStem;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

std::string pendingSuffix()
{
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string suffix(8, 'x');
    for (char& letter : suffix) {
        letter = kLetters[pick(engine)];
    }
    return suffix;
}

// A link is written through to the file it names, which keeps its place and its other links.
std::filesystem::path followedLinks(std::filesystem::path target)
{
    std::error_code error;
    for (int hop = 0; hop < kMostLinksFollowed && std::filesystem::is_symlink(target, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

void writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw FileWriteError::fromErrno(errno);
        }
        if (written == 0) {
            throw FileWriteError::fromErrno(EIO);
        }
        // After a short write, the next one tells why the rest does not fit.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

FileWriteError FileWriteError::fromErrno(int error)
{
    return FileWriteError(std::system_category().message(error));
}

WholeFile::WholeFile(std::filesystem::path target, Replacing replacing, NewFile newFile)
    : m_name(std::move(target))
    , m_target(replacing == Replacing::theUsersFile ? followedLinks(m_name) : m_name)
{
    struct stat existing
    {};

    const bool replaces = ::lstat(m_target.c_str(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode)) {
        throw FileWriteError::fromErrno(EISDIR);
    }
    // A file the user made read-only is not replaced behind their back.
    if (replaces && replacing == Replacing::theUsersFile && ::access(m_target.c_str(), W_OK) != 0) {
        throw FileWriteError::fromErrno(errno);
    }
    const std::string stem = "." + pendingStem(m_target.filename().string()) + ".";
    const mode_t mode = newFile == NewFile::ownerOnly ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < kPendingNameAttempts && m_descriptor < 0; ++attempt) {
        m_pending = m_target.parent_path() / (stem + pendingSuffix());
        m_descriptor = ::open(m_pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_descriptor < 0 && errno != EEXIST) {
            throw FileWriteError::fromErrno(errno);
        }
    }
    if (m_descriptor < 0) {
        throw FileWriteError::fromErrno(EEXIST);
    }
    if (replaces && S_ISREG(existing.st_mode)) {
        // Best effort, as the new file's own permissions are the folder's default.
        static_cast<void>(::fchmod(m_descriptor, existing.st_mode & 07777));
    }
}

WholeFile::~WholeFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
    if (!m_committed) {
        ::unlink(m_pending.c_str());
    }
}

void WholeFile::write(const std::filesystem::path& target, std::string_view bytes, Replacing replacing, NewFile newFile)
{
    WholeFile file(target, replacing, newFile);
    file.append(bytes);
    file.commit();
}

void WholeFile::append(std::string_view bytes)
{
    if (m_descriptor < 0) {
        throw FileWriteError::fromErrno(EBADF);
    }
    writeAll(m_descriptor, bytes);
}

std::optional<std::string> WholeFile::whyItCannotGrow()
{
    if (m_descriptor < 0) {
        return std::nullopt;
    }
    try {
        if (::lseek(m_descriptor, 0, SEEK_END) < 0) {
            throw FileWriteError::fromErrno(errno);
        }
        append(std::string(kGrowthProbeBytes, '\0'));
    } catch (const FileWriteError& error) {
        return error.what();
    }
    return std::nullopt;
}

void WholeFile::flushAndClose()
{
    if (m_descriptor < 0) {
        throw FileWriteError::fromErrno(EBADF);
    }
    // A file system may take the room only now, and fail here rather than at a write.
    if (::fsync(m_descriptor) != 0) {
        throw FileWriteError::fromErrno(errno);
    }
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0 && errno != EINTR) {
        throw FileWriteError::fromErrno(errno);
    }
}

void WholeFile::flush()
{
    flushAndClose();
    m_flushed = true;
}

void WholeFile::commit()
{
    if (!m_flushed) {
        flushAndClose();
    }
    if (::rename(m_pending.c_str(), m_target.c_str()) != 0) {
        throw FileWriteError::fromErrno(errno);
    }
    m_committed = true;
}

bool WholeFile::commitAsNew()
{
    // A link at the name, dangling or not, takes it: a new file is never written through one.
    if (m_target != m_name) {
        return false;
    }
    flushAndClose();
    if (::renameat2(AT_FDCWD, m_pending.c_str(), AT_FDCWD, m_name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            throw FileWriteError::fromErrno(errno);
        }
        // A file system that cannot rename without replacing still refuses a second link to a taken name.
        if (::link(m_pending.c_str(), m_name.c_str()) != 0) {
            if (errno == EEXIST) {
                return false;
            }
            throw FileWriteError::fromErrno(errno);
        }
        ::unlink(m_pending.c_str());
    }
    m_committed = true;
    return true;
}

} // namespace korvane
