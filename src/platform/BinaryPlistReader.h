#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvane {

/// Reads single objects of a binary property list ("bplist00") in place, by object number, without
/// ever building a tree: nothing recurses, each call looks at one object, and every offset, count and
/// reference is checked against the bytes first. Enough for the shapes this system stores; anything
/// it does not know reads as absent.
class BinaryPlistReader
{
public:
    using Object = std::uint64_t;

    /// Nothing when the header, trailer or offset table is broken.
    static std::optional<BinaryPlistReader> open(std::span<const std::uint8_t> bytes);

    Object top() const { return m_top; }

    /// An integer object's value; eight-byte integers are signed, sixteen-byte ones must fit in eight.
    std::optional<std::int64_t> integer(Object object) const;
    /// A UID object's value.
    std::optional<std::uint64_t> uid(Object object) const;
    /// Whether the object is a string (ASCII or UTF-16) equal to the ASCII text, compared by length
    /// and unit by unit.
    bool isText(Object object, std::string_view ascii) const;
    /// The objects an array holds, in order.
    std::optional<std::vector<Object>> arrayMembers(Object object) const;
    /// The value of a dictionary's first member whose key is the ASCII text.
    std::optional<Object> dictionaryValue(Object object, std::string_view key) const;

private:
    struct Sized
    {
        std::size_t start = 0;
        std::uint64_t count = 0;
    };

    BinaryPlistReader() = default;

    std::optional<std::size_t> offsetOf(Object object) const;
    /// Where the payload of a counted object starts and how many units it has, checked to fit.
    std::optional<Sized> sized(Object object, std::uint8_t type, std::uint64_t unitBytes) const;
    std::optional<Object> referenceAt(std::size_t position) const;

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offsetTable = 0;
    std::size_t m_offsetSize = 0;
    std::size_t m_referenceSize = 0;
    std::uint64_t m_objectCount = 0;
    Object m_top = 0;
};

} // namespace korvane
