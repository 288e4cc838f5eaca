#include "platform/Gzip.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace korvane {
namespace {

std::string gzipped(const std::string& text)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(GzipTest, InflatesWholeMembersWithinTheCap)
{
    const std::string document = R"({"schema":1,"storefronts":[]})";
    EXPECT_EQ(Gzip::inflate(gzipped(document)), document);
    EXPECT_EQ(Gzip::inflateIfCompressed(gzipped(document)), document);
    EXPECT_EQ(Gzip::inflateIfCompressed(document), document) << "plain JSON passes through";
    EXPECT_EQ(Gzip::inflate(gzipped("ab") + gzipped("cd")), "abcd");

    const std::string large(300000, 'x'); // several output buffers from a tiny body
    EXPECT_EQ(Gzip::inflate(gzipped(large), large.size()), large);
    EXPECT_THROW(Gzip::inflate(gzipped(large), large.size() - 1), GzipError);
    EXPECT_EQ(Gzip::inflate(gzipped(""), 0), "");
}

TEST(GzipTest, RefusesDamagedBodies)
{
    const auto body = gzipped(std::string(5000, 'y') + "end");
    auto flipped = body;
    flipped[body.size() / 2] = static_cast<char>(flipped[body.size() / 2] ^ 0x55);
    auto badChecksum = body;
    badChecksum[body.size() - 6] = static_cast<char>(badChecksum[body.size() - 6] ^ 0x01);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", body.substr(0, body.size() - 4)},
        {"header only", body.substr(0, 10)},
        {"magic only", body.substr(0, 2)},
        {"damaged", flipped},
        {"bad checksum", badChecksum},
        {"trailing bytes", body + "junk"},
        {"not gzip", "{}"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Gzip::inflate(bytes), GzipError);
    }
}

} // namespace
} // namespace korvane
