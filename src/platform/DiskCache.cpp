#include "platform/DiskCache.h"

#include "platform/AppPaths.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

namespace korvane {

namespace {

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

} // namespace

DiskCache::DiskCache(Options options)
    : m_options(std::move(options))
{}

std::filesystem::path DiskCache::fileFor(const std::string& key) const
{
    return m_options.folder / (hex(fnv1a(key, 0xcbf29ce484222325ULL)) + hex(fnv1a(key, 0x84222325cbf29ce4ULL)));
}

std::optional<std::string> DiskCache::read(const std::string& key)
{
    if (m_options.folder.empty()) {
        return std::nullopt;
    }
    const auto file = fileFor(key);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    std::string blob;
    if (size <= key.size() + 1 + m_options.maxEntryBytes) {
        std::ifstream in(file, std::ios::binary);
        std::string storedKey;
        if (in && std::getline(in, storedKey) && storedKey == key) {
            blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.bad() && blob.size() <= m_options.maxEntryBytes) {
                return blob;
            }
        }
    }
    remove(key);
    return std::nullopt;
}

void DiskCache::write(const std::string& key, std::string_view blob)
{
    if (m_options.folder.empty() || key.find('\n') != std::string::npos || blob.size() > m_options.maxEntryBytes) {
        return;
    }
    std::lock_guard lock(m_mutex);
    static_cast<void>(AppPaths::createPrivateFolders(m_options.folder));
    // Written whole and flushed to the disk before it takes the entry's name, so a reader sees the old
    // file or the new one, never half of one; an entry that cannot be written is not kept.
    try {
        WholeFile file(fileFor(key), WholeFile::Replacing::theName);
        file.append(key + '\n');
        file.append(blob);
        file.commit();
    } catch (const FileWriteError&) {
        return;
    }
    if (m_bytes) {
        *m_bytes += key.size() + 1 + blob.size();
    }
    trim();
}

void DiskCache::remove(const std::string& key)
{
    if (m_options.folder.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    std::error_code error;
    std::filesystem::remove(fileFor(key), error);
}

void DiskCache::trim()
{
    if (m_bytes && *m_bytes <= m_options.maxBytes) {
        return;
    }

    struct Entry
    {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
        std::uintmax_t size;
    };

    std::vector<Entry> entries;
    std::size_t total = 0;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_options.folder, error)) {
        std::error_code itemError;
        if (!item.is_regular_file(itemError)) {
            continue;
        }
        const auto time = item.last_write_time(itemError);
        const auto size = itemError ? 0 : item.file_size(itemError);
        if (!itemError) {
            entries.push_back({item.path(), time, size});
            total += size;
        }
    }
    if (total > m_options.maxBytes) {
        // Files dated after now were written while the clock ran ahead, before everything written since
        // it went back: they go first, then the oldest.
        const auto now = std::filesystem::file_time_type::clock::now();
        const auto writtenAhead = [now](const Entry& entry) {
            return entry.time > now;
        };
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            return std::make_pair(!writtenAhead(a), a.time) < std::make_pair(!writtenAhead(b), b.time);
        });
        for (const auto& entry : entries) {
            if (total <= m_options.maxBytes / 4 * 3) {
                break;
            }
            if (std::filesystem::remove(entry.path, error)) {
                total -= entry.size;
            }
        }
    }
    m_bytes = total;
}

} // namespace korvane
