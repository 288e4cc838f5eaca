#pragma once

#include <QImage>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace korvane {

/// Decoded images by address, bounded by count and by total cost; the least recently used go first.
class ImageMemoryCache
{
public:
    ImageMemoryCache(std::size_t maxCount, std::size_t maxCost);

    /// Four bytes per pixel of the image's area.
    static std::size_t cost(const QImage& image);

    std::optional<QImage> find(const std::string& url);
    /// An image costlier than the whole cache is not kept.
    void insert(const std::string& url, const QImage& image);

    std::size_t count() const { return m_entries.size(); }

    std::size_t totalCost() const { return m_totalCost; }

private:
    struct Entry
    {
        std::string url;
        QImage image;
        std::size_t cost;
    };

    void erase(std::list<Entry>::iterator it);

    std::size_t m_maxCount;
    std::size_t m_maxCost;
    std::size_t m_totalCost = 0;
    /// Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

} // namespace korvane
