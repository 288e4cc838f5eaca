/*
 * Picks the folder to scan, reads the Info.plist of each bundle directly inside it and, as a
 * separate step, measures how much disk space the apps take. A scan goes from folder entry to file
 * bytes to a dictionary of strings to an app record. An empty optional on that path means "not an
 * app" and is passed over silently, while InfoPlistError means "an app that could not be read" and
 * is collected by scan, so one bad bundle does not end it. No state is kept between calls except
 * the constant default folder.
 */
#include "services/InstalledAppScanner.h"

#include "models/UnicodeText.h"
#include "models/UserLocale.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "services/PlistShape.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fts.h>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace korvane::InstalledAppScanner {

namespace fs = std::filesystem;

namespace {

// Frees the whole tree from its root, so nodes and text borrowed from it must not be used
// afterwards.
struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// False for an empty folder as well as for one that cannot be opened.
bool hasEntries(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    return !error && it != fs::directory_iterator();
}

// Unlike hasEntries this accepts an empty folder: a folder the user picked counts even when
// nothing is in it yet.
bool isListableFolder(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    return !error;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;

    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string errnoText(int code)
{
    return std::generic_category().message(code);
}

// The file's bytes; nothing when it is not there. Only a regular file of bounded size is read, so a
// link to a device or a pipe never blocks a scan; opened without waiting, so a pipe is refused too.
std::optional<std::string> readSmallFile(const fs::path& file)
{
    const Descriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (descriptor.fd < 0) {
        const int code = errno;
        // ENOTDIR means that a part of the path is a plain file, which counts as a missing
        // Info.plist too. Other failures, such as a denied permission, are reported.
        if (code == ENOENT || code == ENOTDIR) {
            return std::nullopt;
        }
        throw InfoPlistError(file, errnoText(code));
    }

    struct stat info
    {};

    // Asks the open descriptor, not the path, so the type and size tests apply to the very file
    // that is read below.
    if (::fstat(descriptor.fd, &info) != 0) {
        throw InfoPlistError(file, errnoText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw InfoPlistError(file, "not a regular file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxInfoPlistBytes) {
        throw InfoPlistError(file, "larger than 4 MiB");
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(descriptor.fd, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the read before it brought any data; it is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw InfoPlistError(file, errnoText(errno));
        }
        // The file became shorter after its size was taken; the resize below cuts off the unfilled
        // zero bytes.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::optional<std::string> stringValue(const InfoDictionary& info, const char* key)
{
    if (const auto it = info.find(key); it != info.end()) {
        return it->second;
    }
    return std::nullopt;
}

} // namespace

// File names may hold bytes that are not valid UTF-8, so the path is repaired before it becomes
// part of a message.
InfoPlistError::InfoPlistError(const fs::path& file, const std::string& reason)
    : std::runtime_error(UnicodeText::repairedUtf8(file.string()) + ": " + reason)
    , m_file(UnicodeText::repairedUtf8(file.string()))
    , m_reason(reason)
{}

const fs::path& defaultFolder()
{
    static const fs::path folder("/Applications");
    return folder;
}

std::optional<FolderAccess> folderAccess(const FolderSources& sources, bool promptIfNeeded)
{
    const auto& bookmark = SettingsKeys::applicationsFolderBookmark;
    // A stored folder that is relative or cannot be listed is passed over, not erased, so it
    // counts again once it can be listed.
    if (const std::string stored = sources.defaults.string(bookmark.key).value_or(bookmark.fallback); !stored.empty()) {
        const fs::path folder(stored);
        if (folder.is_absolute() && isListableFolder(folder)) {
            return FolderAccess{folder};
        }
    }
    if (hasEntries(sources.fallbackFolder)) {
        return FolderAccess{sources.fallbackFolder};
    }
    if (!promptIfNeeded || !sources.chooser) {
        return std::nullopt;
    }
    const FolderChoice choice{
        sources.fallbackFolder,
        "Scan This Folder",
        "Choose your Applications folder so Korvane can match installed apps to the App Store.",
    };
    const auto chosen = sources.chooser(choice);
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(*chosen, error);
    // A failure to make the path absolute only prevents remembering it; the chosen folder is still
    // used for this scan.
    if (!error && sources.remember) {
        sources.remember(absolute.lexically_normal());
    }
    return FolderAccess{*chosen};
}

FolderScan scan(const fs::path& folder)
{
    FolderScan found;
    std::vector<InstalledApp>& apps = found.apps;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // The error-code overloads do not throw: a failure to open or advance ends the loop, and what
    // was found until then is kept.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& entry = it->path();
        if (entry.filename().string().starts_with('.')) {
            continue;
        }
        try {
            if (auto app = readBundle(entry)) {
                apps.push_back(std::move(*app));
            }
        } catch (const InfoPlistError& unread) {
            found.unreadable.emplace_back(unread.what());
        }
    }
    // Stable, so apps whose names compare equal keep the order in which the folder listed them.
    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return UserLocale::localizedStandardCompare(a.name, b.name) < 0;
    });
    std::sort(found.unreadable.begin(), found.unreadable.end());
    return found;
}

std::optional<InstalledApp> readBundle(const fs::path& entry)
{
    if (entry.extension() != ".app") {
        return std::nullopt;
    }
    const auto info = readInfoDictionary(entry);
    if (!info) {
        return std::nullopt;
    }
    auto bundleId = stringValue(*info, "CFBundleIdentifier");
    if (!bundleId || bundleId->empty()) {
        return std::nullopt;
    }
    // The name is the display name, else the bundle name, else the entry's own name without its
    // extension, so "Notes.app" gives "Notes".
    auto name = stringValue(*info, "CFBundleDisplayName");
    if (!name) {
        name = stringValue(*info, "CFBundleName");
    }
    if (!name) {
        name = UnicodeText::repairedUtf8(entry.stem().string());
    }
    return InstalledApp{std::move(*bundleId), std::move(*name), bundleVersion(*info), entry.string(), std::nullopt};
}

// Tries two places in turn and looks at the second only when the first has no file. A first file
// that is damaged throws and is not replaced by the second.
std::optional<InfoDictionary> readInfoDictionary(const fs::path& bundle)
{
    fs::path file = bundle / "Contents" / "Info.plist";
    auto bytes = readSmallFile(file);
    if (!bytes) {
        // The variable is reused so that the error below names the file whose bytes were parsed.
        file = bundle / "WrappedBundle" / "Info.plist";
        bytes = readSmallFile(file);
    }
    if (!bytes) {
        return std::nullopt;
    }
    auto info = parseInfoDictionary(*bytes);
    if (!info) {
        throw InfoPlistError(file, "not a property list holding a dictionary");
    }
    return info;
}

std::optional<InfoDictionary> parseInfoDictionary(std::string_view bytes)
{
    // The size is tested here as well because callers may pass bytes that did not come from
    // readSmallFile. It also keeps the cast to 32 bits below from losing anything. The shape test
    // must come before the library parses the bytes.
    if (bytes.empty() || bytes.size() > kMaxInfoPlistBytes || !PlistShape::isSafeToParse(bytes)) {
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    const PlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return std::nullopt;
    }
    InfoDictionary info;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.get(), &iter);
    while (iter) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iter, &key, &value);
        // A null key marks the end of the dictionary; the iterator itself does not become null.
        if (!key) {
            break;
        }
        // The library hands out the key as a copy that must be freed, while the value still
        // belongs to the tree and must not be.
        const std::unique_ptr<char, decltype(&std::free)> keyText(key, &std::free);
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            // emplace keeps the first value if two keys are equal after the repair.
            info.emplace(UnicodeText::repairedUtf8(key),
                         UnicodeText::repairedUtf8(std::string_view(text ? text : "", text ? length : 0)));
        }
    }
    std::free(iter);
    return info;
}

std::optional<std::string> bundleVersion(const InfoDictionary& info)
{
    if (auto version = stringValue(info, "CFBundleShortVersionString")) {
        return version;
    }
    return stringValue(info, "CFBundleVersion");
}

// The threads share a counter that hands out the apps one by one, so a thread that meets a small
// app goes on to the next instead of idling.
std::map<std::string, std::int64_t> measureSizes(const std::vector<InstalledApp>& apps, unsigned maxThreads)
{
    // One slot per app: each thread writes only the slots whose index it drew, so no lock is
    // needed.
    std::vector<std::optional<std::int64_t>> sizes(apps.size());
    if (maxThreads == 0) {
        // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into
        // 2.
        maxThreads = std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
    }
    const auto threadCount = std::min<std::size_t>(maxThreads, apps.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment gives each index to exactly one thread, and an index past the end
        // stops the thread that drew it.
        for (std::size_t i = next++; i < apps.size(); i = next++) {
            sizes[i] = allocatedSize(apps[i].path);
        }
    };
    {
        // Leaving this block destroys the jthreads, which joins them, so all slots are final
        // before they are read below.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < threadCount; ++t) {
            threads.emplace_back(work);
        }
    }
    std::map<std::string, std::int64_t> result;
    // Filled in list order after the join, so which app wins for a shared identifier does not
    // depend on thread timing.
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (sizes[i]) {
            result[apps[i].bundleId] = *sizes[i];
        }
    }
    return result;
}

// Several threads run this at once, and the working directory belongs to the whole process;
// FTS_NOCHDIR keeps the walk from changing it.
std::optional<std::int64_t> allocatedSize(const fs::path& path)
{
    // fts_open takes writable strings in a list ended by null, hence the local copy.
    std::string text = path.string();
    char* roots[] = {text.data(), nullptr};
    // Physical walk: symbolic links are reported as links, never followed.
    FTS* tree = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!tree) {
        return std::nullopt;
    }
    std::int64_t total = 0;
    while (const FTSENT* item = fts_read(tree)) {
        if (item->fts_info == FTS_F && item->fts_statp) {
            // st_blocks counts units of 512 bytes whatever the file system's block size, so 8
            // blocks are 4096 bytes. This is the space allocated, which can differ from the file's
            // length.
            total += static_cast<std::int64_t>(item->fts_statp->st_blocks) * 512;
        }
    }
    fts_close(tree);
    return total > 0 ? std::optional(total) : std::nullopt;
}

} // namespace korvane::InstalledAppScanner
