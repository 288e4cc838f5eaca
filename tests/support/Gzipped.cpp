/*
 * Compresses a text into one gzip member with a single deflate call.
 */
#include "support/Gzipped.h"

#include <stdexcept>
#include <zlib.h>

namespace korvane::test {

namespace {

int zlibLevel(GzipLevel level)
{
    switch (level) {
    case GzipLevel::standard:
        return Z_DEFAULT_COMPRESSION;
    case GzipLevel::fastest:
        return Z_BEST_SPEED;
    }
    // Reached only by a value outside the enumeration.
    return Z_DEFAULT_COMPRESSION;
}

} // namespace

std::string gzipped(std::string_view text, GzipLevel level)
{
    z_stream stream{};
    // 16 more window bits ask for a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, zlibLevel(level), Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // Room for the worst case, so that one call with Z_FINISH can end the stream; with too little,
    // deflate would stop short of Z_STREAM_END.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the unused rest of the bound.
    out.resize(stream.total_out);
    // Comes before the status check, so that zlib's state is freed on failure too.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("gzip compression failed");
    }
    return out;
}

} // namespace korvane::test
