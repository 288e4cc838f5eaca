#include "models/ZoneInfoFile.h"

#include <cstdint>

namespace korvane {

namespace {

// Reads big-endian fields from the front of the bytes; each read fails once they run out.
class ZoneBytes
{
public:
    explicit ZoneBytes(std::string_view bytes)
        : m_rest(bytes)
    {}

    std::size_t remaining() const { return m_rest.size(); }

    std::string_view rest() const { return m_rest; }

    std::optional<std::string_view> take(std::uint64_t count)
    {
        if (count > m_rest.size()) {
            return std::nullopt;
        }
        const std::string_view taken = m_rest.substr(0, static_cast<std::size_t>(count));
        m_rest.remove_prefix(static_cast<std::size_t>(count));
        return taken;
    }

    // A signed number of `width` (4 or 8) bytes.
    std::optional<long long> number(std::size_t width)
    {
        const auto bytes = take(width);
        if (!bytes) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (const char byte : *bytes) {
            value = value << 8 | static_cast<unsigned char>(byte);
        }
        if (width == 4) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        }
        return static_cast<std::int64_t>(value);
    }

    std::optional<unsigned char> byte()
    {
        const auto bytes = take(1);
        return bytes ? std::optional<unsigned char>(static_cast<unsigned char>(bytes->front())) : std::nullopt;
    }

private:
    std::string_view m_rest;
};

struct ZoneHeader
{
    char version = 0;
    std::uint64_t utcIndicators = 0;
    std::uint64_t standardIndicators = 0;
    std::uint64_t leapSeconds = 0;
    std::uint64_t transitions = 0;
    std::uint64_t types = 0;
    std::uint64_t characters = 0;

    // The bytes of the data that follows the header, for times of `width` bytes.
    std::uint64_t dataSize(std::uint64_t width) const
    {
        return transitions * (width + 1) + types * 6 + characters + leapSeconds * (width + 4) + standardIndicators +
               utcIndicators;
    }
};

std::optional<ZoneHeader> readHeader(ZoneBytes& in)
{
    const auto magic = in.take(4);
    const auto version = in.take(1);
    if (!magic || *magic != "TZif" || !version || !in.take(15)) {
        return std::nullopt;
    }
    ZoneHeader header;
    header.version = version->front();
    std::uint64_t* const counts[] = {&header.utcIndicators, &header.standardIndicators,
                                     &header.leapSeconds,   &header.transitions,
                                     &header.types,         &header.characters};
    for (std::uint64_t* count : counts) {
        const auto value = in.number(4);
        if (!value) {
            return std::nullopt;
        }
        *count = static_cast<std::uint32_t>(*value);
    }
    if (header.standardIndicators > header.types || header.utcIndicators > header.types || header.types == 0) {
        return std::nullopt;
    }
    return header;
}

// Moments of `width` bytes, each later than the one before.
std::optional<std::vector<long long>> readMoments(ZoneBytes& in, std::uint64_t count, std::size_t width)
{
    std::vector<long long> moments;
    moments.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto moment = in.number(width);
        if (!moment || (!moments.empty() && *moment <= moments.back())) {
            return std::nullopt;
        }
        moments.push_back(*moment);
    }
    return moments;
}

bool readTypes(ZoneBytes& in, const ZoneHeader& header, ZoneInfoFile& zone)
{
    std::vector<std::pair<ZoneInfoFile::Type, std::size_t>> named;
    for (std::uint64_t i = 0; i < header.types; ++i) {
        const auto offset = in.number(4);
        const auto daylight = in.byte();
        const auto name = in.byte();
        if (!offset || !daylight || *daylight > 1 || !name || *name >= header.characters) {
            return false;
        }
        named.push_back({{*offset, *daylight == 1, {}}, *name});
    }
    const auto characters = in.take(header.characters);
    if (!characters) {
        return false;
    }
    for (auto& [type, at] : named) {
        const std::string_view from = characters->substr(at);
        type.abbreviation = from.substr(0, from.find('\0'));
        zone.types.push_back(std::move(type));
    }
    return true;
}

} // namespace

std::optional<ZoneInfoFile> ZoneInfoFile::read(std::string_view bytes)
{
    ZoneBytes in(bytes);
    auto header = readHeader(in);
    std::size_t width = 4;
    if (header && header->version != '\0') {
        // Version 2 and later repeat the data with 64-bit times after the 32-bit data; only they are read.
        if (!in.take(header->dataSize(4))) {
            return std::nullopt;
        }
        header = readHeader(in);
        width = 8;
    }
    // The 64-bit data is followed by its rule between two newlines.
    if (!header || header->dataSize(width) > in.remaining() ||
        (width == 8 && in.remaining() - header->dataSize(8) < 2)) {
        return std::nullopt;
    }
    ZoneInfoFile zone;
    auto transitions = readMoments(in, header->transitions, width);
    if (!transitions) {
        return std::nullopt;
    }
    zone.transitions = std::move(*transitions);
    for (std::uint64_t i = 0; i < header->transitions; ++i) {
        const auto type = in.byte();
        if (!type || *type >= header->types) {
            return std::nullopt;
        }
        zone.transitionTypes.push_back(*type);
    }
    if (!readTypes(in, *header, zone)) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < header->leapSeconds; ++i) {
        const auto moment = in.number(width);
        const auto correction = in.number(4);
        if (!moment || !correction || (!zone.leapSeconds.empty() && *moment <= zone.leapSeconds.back().moment)) {
            return std::nullopt;
        }
        zone.leapSeconds.push_back({*moment, *correction});
    }
    // Which types' transitions were written in standard or universal time matters only to a rule
    // applied to other offsets.
    if (!in.take(header->standardIndicators + header->utcIndicators)) {
        return std::nullopt;
    }
    if (width == 8 && in.rest().front() == '\n') {
        // What lies between the first newline and the last byte, up to any NUL.
        const std::string_view footer = in.rest().substr(1, in.remaining() - 2);
        zone.footer = footer.substr(0, footer.find('\0'));
    }
    return zone;
}

} // namespace korvane
