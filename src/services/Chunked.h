#pragma once

#include <cstddef>
#include <vector>

namespace korvane {

/// The list cut into consecutive chunks of the size, in order; the last chunk holds the rest. A size
/// of 0 or less gives one chunk that is the whole list, even when the list is empty.
template <typename T>
std::vector<std::vector<T>> chunked(const std::vector<T>& list, long size)
{
    if (size <= 0) {
        return {list};
    }
    std::vector<std::vector<T>> chunks;
    const auto step = static_cast<std::size_t>(size);
    chunks.reserve((list.size() + step - 1) / step);
    for (std::size_t start = 0; start < list.size(); start += step) {
        const std::size_t end = start + step < list.size() ? start + step : list.size();
        chunks.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(start),
                            list.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

} // namespace korvane
