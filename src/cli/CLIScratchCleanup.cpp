#include "cli/CLIScratchCleanup.h"

#include "models/WholeNumber.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvane {

namespace {

// Every file a copy's folder can hold: the copied store, its companions, the journal SQLite may
// make beside a read-only copy, and the owner file.
constexpr std::array<std::string_view, 5> kScratchFileNames = {
    "default.store", "default.store-wal", "default.store-shm", "default.store-journal", CLIScratchCleanup::kOwnerFile};
constexpr std::array<int, 2> kCleanedSignals = {SIGINT, SIGTERM};
constexpr std::size_t kLongestScratchPath = 4096;

// Filled before the handler may read them (`scratchArmed` is set last and cleared first), so the
// handler only reads finished paths and never allocates.
std::array<std::array<char, kLongestScratchPath>, kScratchFileNames.size()> scratchFilePaths{};
std::array<char, kLongestScratchPath> scratchFolderPath{};
volatile std::sig_atomic_t scratchArmed = 0;

struct PreviousHandling
{
    int signal = 0;

    struct sigaction action
    {};

    bool replaced = false;
};

std::array<PreviousHandling, kCleanedSignals.size()> previousHandling{};

bool copyPath(std::array<char, kLongestScratchPath>& target, const std::string& path)
{
    if (path.size() >= target.size()) {
        return false;
    }
    path.copy(target.data(), path.size());
    target[path.size()] = '\0';
    return true;
}

void removeScratchOnSignal(int number)
{
    const int savedErrno = errno;
    CLIScratchCleanup::removeArmed();

    // The process ends as the signal would have ended it without this handler.
    struct sigaction fallback
    {};

    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    ::raise(number);
    errno = savedErrno;
}

void writeOwnerFile(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / CLIScratchCleanup::kOwnerFile;
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throw std::filesystem::filesystem_error("Could not mark the scratch folder", file,
                                                std::error_code(errno, std::generic_category()));
    }
    const std::string text = std::to_string(::getpid()) + "\n";
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(descriptor);
    if (!written) {
        throw std::filesystem::filesystem_error("Could not mark the scratch folder", file,
                                                std::error_code(error, std::generic_category()));
    }
}

// The process the folder names as its owner, when the owner file says one.
std::optional<pid_t> ownerOf(const std::filesystem::path& folder)
{
    std::ifstream file(folder / CLIScratchCleanup::kOwnerFile);
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    const auto pid = parseWholeNumber(line);
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<pid_t>::max()) {
        return std::nullopt;
    }
    return static_cast<pid_t>(*pid);
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Only a real folder of this user: never a link, never another user's copy.
bool isOwnFolder(const std::filesystem::path& path)
{
    struct stat info
    {};

    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

void CLIScratchCleanup::arm(const std::filesystem::path& folder)
{
    writeOwnerFile(folder);
    scratchArmed = 0;
    bool fits = copyPath(scratchFolderPath, folder.string());
    for (std::size_t i = 0; i < kScratchFileNames.size(); ++i) {
        fits = copyPath(scratchFilePaths[i], (folder / kScratchFileNames[i]).string()) && fits;
    }
    if (!fits) {
        // A later run still removes it once this process is gone.
        return;
    }
    scratchArmed = 1;
    for (std::size_t i = 0; i < kCleanedSignals.size(); ++i) {
        PreviousHandling& previous = previousHandling[i];
        if (previous.replaced) {
            continue;
        }
        previous.signal = kCleanedSignals[i];
        if (::sigaction(previous.signal, nullptr, &previous.action) != 0 || previous.action.sa_handler == SIG_IGN) {
            continue;
        }

        struct sigaction cleanup
        {};

        cleanup.sa_handler = removeScratchOnSignal;
        ::sigemptyset(&cleanup.sa_mask);
        for (const int other : kCleanedSignals) {
            ::sigaddset(&cleanup.sa_mask, other);
        }
        previous.replaced = ::sigaction(previous.signal, &cleanup, nullptr) == 0;
    }
}

void CLIScratchCleanup::disarm()
{
    for (PreviousHandling& previous : previousHandling) {
        if (previous.replaced) {
            ::sigaction(previous.signal, &previous.action, nullptr);
            previous.replaced = false;
        }
    }
    scratchArmed = 0;
}

void CLIScratchCleanup::removeArmed() noexcept
{
    if (scratchArmed == 0) {
        return;
    }
    for (const auto& path : scratchFilePaths) {
        ::unlink(path.data());
    }
    ::rmdir(scratchFolderPath.data());
}

void CLIScratchCleanup::removeAbandoned(const std::filesystem::path& tempFolder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(tempFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& folder = entry->path();
        if (!folder.filename().string().starts_with(kFolderPrefix) || !isOwnFolder(folder)) {
            continue;
        }
        const auto owner = ownerOf(folder);
        if (owner && processIsGone(*owner)) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

} // namespace korvane
