#include "platform/Gzip.h"

#include <algorithm>
#include <array>
#include <climits>
#include <zlib.h>

namespace korvane::Gzip {

namespace {

class InflateStream
{
public:
    InflateStream()
    {
        // 16 + MAX_WBITS: gzip wrapper only.
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK) {
            throw GzipError("could not start inflating");
        }
    }

    ~InflateStream() { inflateEnd(&m_stream); }

    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    z_stream& operator*() { return m_stream; }

private:
    z_stream m_stream{};
};

} // namespace

bool isCompressed(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

std::string inflate(std::string_view bytes, std::size_t maxBytes)
{
    if (!isCompressed(bytes)) {
        throw GzipError("not gzip data");
    }
    InflateStream stream;
    z_stream& z = *stream;
    std::string out;
    std::array<char, 64 * 1024> buffer;
    while (true) {
        // zlib counts input in unsigned int; very large bodies go in slices.
        const auto slice = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT_MAX));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = slice;
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        const int status = ::inflate(&z, Z_NO_FLUSH);
        bytes.remove_prefix(slice - z.avail_in);
        if (status == Z_BUF_ERROR) {
            // No progress is possible: the input ended inside a member.
            throw GzipError("truncated gzip data");
        }
        if (status != Z_OK && status != Z_STREAM_END) {
            throw GzipError("damaged gzip data");
        }
        const std::size_t produced = buffer.size() - z.avail_out;
        if (produced > maxBytes - out.size()) {
            throw GzipError("inflated data larger than the limit");
        }
        out.append(buffer.data(), produced);
        if (status == Z_STREAM_END) {
            if (bytes.empty()) {
                return out;
            }
            if (!isCompressed(bytes)) {
                throw GzipError("trailing data after gzip");
            }
            inflateReset(&z);
        }
    }
}

std::string inflateIfCompressed(std::string_view bytes, std::size_t maxBytes)
{
    return isCompressed(bytes) ? inflate(bytes, maxBytes) : std::string(bytes);
}

} // namespace korvane::Gzip
