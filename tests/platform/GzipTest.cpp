/*
 * Round-trips strings through the test compressor and Gzip, then feeds it damaged bytes. Whole
 * input must come back unchanged; the rest must throw GzipError instead of returning part of the
 * data.
 */
#include "platform/Gzip.h"

#include "support/Gzipped.h"

#include <gtest/gtest.h>
#include <string>

namespace korvane {
namespace {

TEST(GzipTest, InflatesWholeMembersWithinTheCap)
{
    const std::string document = R"({"schema":1,"storefronts":[]})";
    EXPECT_EQ(Gzip::inflate(test::gzipped(document)), document);
    EXPECT_EQ(Gzip::inflateIfCompressed(test::gzipped(document)), document);
    EXPECT_EQ(Gzip::inflateIfCompressed(document), document) << "plain JSON passes through";
    // Two members back to back are one valid gzip stream, and their contents are joined.
    EXPECT_EQ(Gzip::inflate(test::gzipped("ab") + test::gzipped("cd")), "abcd");

    const std::string large(300000, 'x'); // several output buffers from a tiny body
    EXPECT_EQ(Gzip::inflate(test::gzipped(large), large.size()), large);
    // The cap is inclusive: 300000 bytes pass at 300000 and throw at 299999.
    EXPECT_THROW(Gzip::inflate(test::gzipped(large), large.size() - 1), GzipError);
    EXPECT_EQ(Gzip::inflate(test::gzipped(""), 0), "");
}

TEST(GzipTest, RefusesDamagedBodies)
{
    const auto body = test::gzipped(std::string(5000, 'y') + "end");
    auto flipped = body;
    flipped[body.size() / 2] = static_cast<char>(flipped[body.size() / 2] ^ 0x55);
    auto badChecksum = body;
    // A gzip stream ends in four checksum bytes and four length bytes, so the sixth from the end
    // lies in the checksum.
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
