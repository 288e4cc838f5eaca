#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

/// Blobs kept as files in one folder, each under a hash of its key. A file holds the key, a newline
/// and the blob; the key is compared on reading, so two keys with one hash never answer for each
/// other. Files are outside input: a file that is not one of ours, or is larger than any entry may
/// be, reads as nothing and is removed. When the folder grows past its cap the oldest files go
/// until it is back under three quarters of it. Safe to call from several threads.
class DiskCache
{
public:
    struct Options
    {
        /// Nothing is kept when empty.
        std::filesystem::path folder;
        std::size_t maxBytes = 0;
        /// The largest blob read back.
        std::size_t maxEntryBytes = 0;
    };

    explicit DiskCache(Options options);

    const Options& options() const { return m_options; }

    std::optional<std::string> read(const std::string& key);
    /// Keys with a newline are never stored.
    void write(const std::string& key, std::string_view blob);
    void remove(const std::string& key);

    /// The file of a key: a hash of it, so no outside text reaches the path.
    std::filesystem::path fileFor(const std::string& key) const;

private:
    void trim();

    Options m_options;
    std::mutex m_mutex;
    /// Measured once, then counted along as files are written.
    std::optional<std::size_t> m_bytes;
};

} // namespace korvane
