/*
 * Keeps images in a list ordered by use, with an index of iterators into it and a running total
 * that change together.
 */
#include "app/ImageMemoryCache.h"

namespace korvane {

ImageMemoryCache::ImageMemoryCache(std::size_t maxCount, std::size_t maxCost)
    : m_maxCount(maxCount)
    , m_maxCost(maxCost)
{}

std::size_t ImageMemoryCache::cost(const QImage& image)
{
    return static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4;
}

std::optional<QImage> ImageMemoryCache::find(const std::string& url)
{
    const auto it = m_index.find(url);
    if (it == m_index.end()) {
        return std::nullopt;
    }
    // Relinks the node in place, so the iterator held in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return it->second->image;
}

void ImageMemoryCache::insert(const std::string& url, const QImage& image)
{
    // The old entry goes even when the new image is then refused as too costly.
    if (const auto it = m_index.find(url); it != m_index.end()) {
        erase(it->second);
    }
    const auto imageCost = cost(image);
    if (imageCost > m_maxCost || m_maxCount == 0) {
        return;
    }
    while (!m_entries.empty() && (m_entries.size() >= m_maxCount || m_totalCost + imageCost > m_maxCost)) {
        erase(std::prev(m_entries.end()));
    }
    m_entries.push_front({url, image, imageCost});
    m_index[url] = m_entries.begin();
    m_totalCost += imageCost;
}

void ImageMemoryCache::erase(std::list<Entry>::iterator it)
{
    m_totalCost -= it->cost;
    // The key is read from the entry, so the entry itself goes last.
    m_index.erase(it->url);
    m_entries.erase(it);
}

} // namespace korvane
