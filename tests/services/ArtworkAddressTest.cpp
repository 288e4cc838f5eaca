/*
 * Checks how an image address is rewritten to ask for another size, and how the size is read back
 * from it. The size is part of the file name, as in 392x696bb.png, so the tests pair addresses
 * with the expected text or size. An address that does not fit the pattern must come back
 * unchanged, or give no size.
 */
#include "services/ArtworkAddress.h"

#include <gtest/gtest.h>
#include <vector>

using namespace korvane;

namespace {

// Ends with a slash, so whatever a case appends becomes the last segment.
const std::string kBase = "https://is1-ssl.mzstatic.example/image/thumb/Purple/v4/ab/cd/";

TEST(ArtworkAddressTest, ArtworkURLOnlyEnlarges)
{
    struct Row
    {
        std::string url;
        int side;
        std::string expected;
    };

    // The longer side grows to the wanted length and the other follows: 900 / 696 times 392 is
    // 506.9, so 507. A side of 500 or 696 would not enlarge 696, so the address stays.
    const std::vector<Row> rows = {
        {kBase + "392x696bb.png", 900, kBase + "507x900bb.png"},
        {kBase + "392x696bb.png", 500, kBase + "392x696bb.png"},
        {kBase + "392x696bb.png", 696, kBase + "392x696bb.png"},
        {kBase + "696x392bb.jpg", 1200, kBase + "1200x676bb.jpg"},
        // 1 x 4 scaled to 6 gives 1.5 x 6: halves go away from zero.
        {kBase + "1x4bb.png", 6, kBase + "2x6bb.png"},
        {kBase + "artwork.png", 900, kBase + "artwork.png"},
        {kBase + "392x696bb.png?x=1", 900, kBase + "507x900bb.png?x=1"},
        // The size pattern matches, but the last segment holds no size.
        {"https://a.example/100x100bb.dir/icon.png", 900, "https://a.example/100x100bb.dir/icon.png"},
        {kBase + "0x696bb.png", 900, kBase + "0x696bb.png"},
        {kBase + "392x696bb", 900, kBase + "392x696bb"},
        {kBase + "x392x696bb.png", 900, kBase + "x392x696bb.png"},
        {"https://a.example/a/b/392x696bb.png", 900, "https://a.example/a/b/507x900bb.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url + " " + std::to_string(row.side));
        EXPECT_EQ(artworkURL(row.url, row.side), row.expected);
    }
}

TEST(ArtworkAddressTest, ResizedSquareArtworkRewritesOnlySquares)
{
    struct Row
    {
        std::string url;
        int side;
        std::string expected;
    };

    // Squares are also made smaller, as 512 to 128 shows. Unequal sides and a side of 0 leave the
    // address alone.
    const std::vector<Row> rows = {
        {kBase + "100x100bb.jpg", 256, kBase + "256x256bb.jpg"},
        {kBase + "512x512bb.jpg", 128, kBase + "128x128bb.jpg"},
        {kBase + "100x200bb.jpg", 256, kBase + "100x200bb.jpg"},
        {kBase + "icon.jpg", 256, kBase + "icon.jpg"},
        {kBase + "100x100bb.jpg", 0, kBase + "100x100bb.jpg"},
        // Only the first size segment is rewritten.
        {"https://a.example/60x60bb.x/60x60bb.png", 120, "https://a.example/120x120bb.x/60x60bb.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url + " " + std::to_string(row.side));
        EXPECT_EQ(resizedSquareArtwork(row.url, row.side), row.expected);
    }
}

TEST(ArtworkAddressTest, LongDigitRunsFromTheStoreAreScannedWithoutRecursion)
{
    const std::string zeros(30000, '0');
    const std::string ones(30000, '1');
    // Leading zeros do not count, so this is 1x2, enlarged to 450x900. The run of ones is beyond
    // what a double can hold, and that address stays.
    EXPECT_EQ(artworkURL(kBase + zeros + "1x2bb.png", 900), kBase + "450x900bb.png");
    EXPECT_EQ(artworkURL(kBase + ones + "x1bb.png", 900), kBase + ones + "x1bb.png");
    EXPECT_EQ(resizedSquareArtwork(kBase + ones + "x" + ones + "bb.jpg", 256), kBase + "256x256bb.jpg");
    EXPECT_EQ(resizedSquareArtwork(kBase + "/" + ones + "bb.jpg", 256), kBase + "/" + ones + "bb.jpg");
}

TEST(ArtworkAddressTest, PixelSizeReadsTheLastSegment)
{
    struct Row
    {
        std::string url;
        std::optional<PixelSize> expected;
    };

    // Exactly two numbers above zero make a size; repeated x signs between them do no harm. A
    // slash at the end leaves the last segment empty, and a size in the query is not looked at.
    const std::vector<Row> rows = {
        {kBase + "392x696bb.png", PixelSize{392, 696}},
        {kBase + "1284x2778.jpg", PixelSize{1284, 2778}},
        {kBase + "1x2x3bb.png", std::nullopt},
        {kBase + "artwork.png", std::nullopt},
        {kBase + "0x696bb.png", std::nullopt},
        {kBase + "392x0bb.png", std::nullopt},
        {kBase + "x392xx696bb.png", PixelSize{392, 696}},
        {kBase + "392x696bb.png/", std::nullopt},
        {kBase + "99999999999999999999999999999999999999x1bb.png", PixelSize{1e38, 1}},
        {"https://a.example/392x696bb.png?size=1x1", PixelSize{392, 696}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(pixelSize(row.url), row.expected);
    }
}

} // namespace
