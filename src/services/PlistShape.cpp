#include "services/PlistShape.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::PlistShape {

namespace {

constexpr std::size_t kTrailerBytes = 32;

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The objects of a binary list, each checked against the bytes before it is looked at.
class BinaryObjects
{
public:
    static std::optional<BinaryObjects> open(std::string_view bytes)
    {
        if (bytes.size() < 8 + kTrailerBytes) {
            return std::nullopt;
        }
        BinaryObjects objects;
        objects.m_bytes = bytes;
        const std::size_t trailer = bytes.size() - kTrailerBytes;
        objects.m_offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
        objects.m_referenceSize = static_cast<unsigned char>(bytes[trailer + 7]);
        objects.m_count = bigEndian(bytes, trailer + 8, 8);
        objects.m_top = bigEndian(bytes, trailer + 16, 8);
        objects.m_table = bigEndian(bytes, trailer + 24, 8);
        const bool widths = objects.m_offsetSize >= 1 && objects.m_offsetSize <= 8 && objects.m_referenceSize >= 1 &&
                            objects.m_referenceSize <= 8;
        if (!widths || objects.m_count == 0 || objects.m_top >= objects.m_count || objects.m_table > trailer ||
            objects.m_count > (trailer - objects.m_table) / objects.m_offsetSize) {
            return std::nullopt;
        }
        return objects;
    }

    std::uint64_t top() const { return m_top; }

    /// The objects a container refers to (for a dictionary, its keys and then its values), or
    /// nothing for a broken one; an empty list for an object that is no container.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t object, std::size_t& keyCount) const
    {
        keyCount = 0;
        const auto start = offsetOf(object);
        if (!start) {
            return std::nullopt;
        }
        const auto marker = static_cast<unsigned char>(m_bytes[*start]);
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) {
            return std::vector<std::uint64_t>{};
        }
        std::size_t at = *start + 1;
        const auto count = countAt(marker, at);
        if (!count) {
            return std::nullopt;
        }
        const std::uint64_t total = type == 0xD ? *count * 2 : *count;
        if (*count > m_table || total > (m_table - at) / m_referenceSize) {
            return std::nullopt;
        }
        std::vector<std::uint64_t> members;
        members.reserve(total);
        for (std::uint64_t i = 0; i < total; ++i) {
            const auto member = bigEndian(m_bytes, at + i * m_referenceSize, m_referenceSize);
            if (member >= m_count) {
                return std::nullopt;
            }
            members.push_back(member);
        }
        keyCount = type == 0xD ? *count : 0;
        return members;
    }

    /// False for a string key that holds U+0000 (or is cut short).
    bool isUsableKey(std::uint64_t object) const
    {
        const auto start = offsetOf(object);
        if (!start) {
            return false;
        }
        const auto marker = static_cast<unsigned char>(m_bytes[*start]);
        const int type = marker >> 4;
        if (type != 0x5 && type != 0x6) {
            return true;
        }
        std::size_t at = *start + 1;
        const auto count = countAt(marker, at);
        const std::uint64_t unit = type == 0x6 ? 2 : 1;
        if (!count || *count > (m_table - at) / unit) {
            return false;
        }
        for (std::uint64_t i = 0; i < *count; ++i) {
            if (bigEndian(m_bytes, at + i * unit, unit) == 0) {
                return false;
            }
        }
        return true;
    }

private:
    std::optional<std::size_t> offsetOf(std::uint64_t object) const
    {
        const auto offset = bigEndian(m_bytes, m_table + object * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_table) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(offset);
    }

    // The count in the marker's low half, or in the integer object that follows it when that is 0xF.
    std::optional<std::uint64_t> countAt(unsigned char marker, std::size_t& at) const
    {
        if ((marker & 0x0F) != 0x0F) {
            return marker & 0x0F;
        }
        if (at >= m_table) {
            return std::nullopt;
        }
        const auto intMarker = static_cast<unsigned char>(m_bytes[at]);
        const std::size_t width = std::size_t(1) << (intMarker & 0x0F);
        if ((intMarker >> 4) != 0x1 || width > 8 || width > m_table - at - 1) {
            return std::nullopt;
        }
        const auto count = bigEndian(m_bytes, at + 1, width);
        at += 1 + width;
        return count;
    }

    std::string_view m_bytes;
    std::size_t m_offsetSize = 0;
    std::size_t m_referenceSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_table = 0;
};

// Walks the object graph as the parser would, with a stack of our own and both bounds.
bool isSafeBinary(std::string_view bytes)
{
    const auto objects = BinaryObjects::open(bytes);
    if (!objects) {
        return false;
    }
    std::vector<std::pair<std::uint64_t, int>> pending{{objects->top(), 0}};
    int visited = 0;
    while (!pending.empty()) {
        const auto [object, depth] = pending.back();
        pending.pop_back();
        if (++visited > kMostObjects || depth > kMostDepth) {
            return false;
        }
        std::size_t keyCount = 0;
        const auto members = objects->references(object, keyCount);
        if (!members) {
            return false;
        }
        for (std::size_t i = 0; i < members->size(); ++i) {
            if (i < keyCount && !objects->isUsableKey((*members)[i])) {
                return false;
            }
            pending.emplace_back((*members)[i], depth + 1);
        }
    }
    return true;
}

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.substr(at, prefix.size()) == prefix;
}

// Counts the open <array> and <dict> elements; comments and declarations are skipped.
bool isShallowText(std::string_view text)
{
    int depth = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (startsWith(text, at, "<!--")) {
            at = text.find("-->", at);
            if (at == std::string_view::npos) {
                break;
            }
            continue;
        }
        const bool closing = startsWith(text, at, "</");
        const std::size_t name = at + (closing ? 2 : 1);
        if (!startsWith(text, name, "array") && !startsWith(text, name, "dict")) {
            continue;
        }
        const auto end = text.find('>', name);
        const bool empty = end != std::string_view::npos && text[end - 1] == '/';
        if (closing) {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (!empty && ++depth > kMostDepth) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isSafeToParse(std::string_view bytes)
{
    return bytes.starts_with("bplist") ? isSafeBinary(bytes) : isShallowText(bytes);
}

} // namespace korvane::PlistShape
