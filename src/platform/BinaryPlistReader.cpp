#include "platform/BinaryPlistReader.h"

#include <cstring>

namespace korvane {

namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kTrailerBytes = 32;

constexpr std::uint8_t kInteger = 0x1;
constexpr std::uint8_t kAsciiString = 0x5;
constexpr std::uint8_t kUtf16String = 0x6;
constexpr std::uint8_t kUid = 0x8;
constexpr std::uint8_t kArray = 0xA;
constexpr std::uint8_t kDictionary = 0xD;

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

} // namespace

std::optional<BinaryPlistReader> BinaryPlistReader::open(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderBytes + kTrailerBytes || std::memcmp(bytes.data(), "bplist00", kHeaderBytes) != 0) {
        return std::nullopt;
    }
    const auto trailer = bytes.subspan(bytes.size() - kTrailerBytes);
    BinaryPlistReader reader;
    reader.m_bytes = bytes;
    reader.m_offsetSize = trailer[6];
    reader.m_referenceSize = trailer[7];
    reader.m_objectCount = bigEndian(trailer.subspan(8, 8));
    reader.m_top = bigEndian(trailer.subspan(16, 8));
    const std::uint64_t table = bigEndian(trailer.subspan(24, 8));
    const std::size_t tableEnd = bytes.size() - kTrailerBytes;
    if (reader.m_offsetSize < 1 || reader.m_offsetSize > 8 || reader.m_referenceSize < 1 ||
        reader.m_referenceSize > 8 || reader.m_objectCount == 0 || reader.m_top >= reader.m_objectCount ||
        table < kHeaderBytes || table > tableEnd || reader.m_objectCount > (tableEnd - table) / reader.m_offsetSize) {
        return std::nullopt;
    }
    reader.m_offsetTable = static_cast<std::size_t>(table);
    return reader;
}

std::optional<std::size_t> BinaryPlistReader::offsetOf(Object object) const
{
    if (object >= m_objectCount) {
        return std::nullopt;
    }
    const std::size_t entry = m_offsetTable + static_cast<std::size_t>(object) * m_offsetSize;
    const std::uint64_t offset = bigEndian(m_bytes.subspan(entry, m_offsetSize));
    // Objects lie between the header and the offset table.
    if (offset < kHeaderBytes || offset >= m_offsetTable) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(offset);
}

std::optional<BinaryPlistReader::Sized> BinaryPlistReader::sized(Object object, std::uint8_t type,
                                                                 std::uint64_t unitBytes) const
{
    const auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != type) {
        return std::nullopt;
    }
    Sized result{*offset + 1, m_bytes[*offset] & 0x0Fu};
    if (result.count == 0x0F) {
        // A longer count follows as an integer object of at most eight bytes.
        if (result.start >= m_offsetTable || (m_bytes[result.start] >> 4) != kInteger ||
            (m_bytes[result.start] & 0x0Fu) > 3) {
            return std::nullopt;
        }
        const std::size_t countBytes = std::size_t{1} << (m_bytes[result.start] & 0x0Fu);
        if (countBytes > m_offsetTable - result.start - 1) {
            return std::nullopt;
        }
        result.count = bigEndian(m_bytes.subspan(result.start + 1, countBytes));
        result.start += 1 + countBytes;
    }
    if (result.start > m_offsetTable || result.count > (m_offsetTable - result.start) / unitBytes) {
        return std::nullopt;
    }
    return result;
}

std::optional<BinaryPlistReader::Object> BinaryPlistReader::referenceAt(std::size_t position) const
{
    const Object object = bigEndian(m_bytes.subspan(position, m_referenceSize));
    if (object >= m_objectCount) {
        return std::nullopt;
    }
    return object;
}

std::optional<std::int64_t> BinaryPlistReader::integer(Object object) const
{
    const auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != kInteger) {
        return std::nullopt;
    }
    const unsigned power = m_bytes[*offset] & 0x0Fu;
    if (power > 4) {
        return std::nullopt;
    }
    const std::size_t length = std::size_t{1} << power;
    if (length > m_offsetTable - *offset - 1) {
        return std::nullopt;
    }
    const auto payload = m_bytes.subspan(*offset + 1, length);
    if (length == 16) {
        // The sixteen-byte form carries unsigned values; its upper half must be zero.
        if (bigEndian(payload.first(8)) != 0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(bigEndian(payload.last(8)));
    }
    return static_cast<std::int64_t>(bigEndian(payload));
}

std::optional<std::uint64_t> BinaryPlistReader::uid(Object object) const
{
    const auto offset = offsetOf(object);
    if (!offset || (m_bytes[*offset] >> 4) != kUid) {
        return std::nullopt;
    }
    const std::size_t length = (m_bytes[*offset] & 0x0Fu) + 1u;
    if (length > 8 || length > m_offsetTable - *offset - 1) {
        return std::nullopt;
    }
    return bigEndian(m_bytes.subspan(*offset + 1, length));
}

bool BinaryPlistReader::isText(Object object, std::string_view ascii) const
{
    if (const auto text = sized(object, kAsciiString, 1)) {
        return text->count == ascii.size() &&
               std::memcmp(m_bytes.data() + text->start, ascii.data(), ascii.size()) == 0;
    }
    const auto text = sized(object, kUtf16String, 2);
    if (!text || text->count != ascii.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        if (bigEndian(m_bytes.subspan(text->start + 2 * i, 2)) != static_cast<unsigned char>(ascii[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<BinaryPlistReader::Object>> BinaryPlistReader::arrayMembers(Object object) const
{
    const auto array = sized(object, kArray, m_referenceSize);
    if (!array) {
        return std::nullopt;
    }
    std::vector<Object> members;
    members.reserve(static_cast<std::size_t>(array->count));
    for (std::uint64_t i = 0; i < array->count; ++i) {
        const auto member = referenceAt(array->start + static_cast<std::size_t>(i) * m_referenceSize);
        if (!member) {
            return std::nullopt;
        }
        members.push_back(*member);
    }
    return members;
}

std::optional<BinaryPlistReader::Object> BinaryPlistReader::dictionaryValue(Object object, std::string_view key) const
{
    // Keys come first, then the values in the same order.
    const auto dictionary = sized(object, kDictionary, 2 * m_referenceSize);
    if (!dictionary) {
        return std::nullopt;
    }
    const auto count = static_cast<std::size_t>(dictionary->count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto name = referenceAt(dictionary->start + i * m_referenceSize);
        if (name && isText(*name, key)) {
            return referenceAt(dictionary->start + (count + i) * m_referenceSize);
        }
    }
    return std::nullopt;
}

} // namespace korvane
