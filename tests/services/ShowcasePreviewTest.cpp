/*
 * Checks how the preview's kind and image addresses are chosen from an app's screenshots, the
 * platform and the shots read from its store page. A single test walks a table of rows, each
 * holding the inputs and the expected result, and compares kind and addresses separately.
 */
#include "services/ShowcasePreview.h"

#include "support/AppRecord.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Kind = ShowcasePreview::Kind;
using Urls = std::vector<std::string>;

// The size sits in the last path segment, as in a/392x696bb.png; the expected addresses differ
// from the inputs only there.
std::string shot(const std::string& name, const std::string& size)
{
    return "https://img.example/" + name + "/" + size + "bb.png";
}

// `phone` fills screenshotUrls, which also holds the Mac shots when the kind is mac-software.
ITunesApp app(std::optional<std::string> kind, Urls phone, Urls pad = {})
{
    ITunesApp result = test::appRecord(1);
    result.kind = std::move(kind);
    result.screenshotUrls = std::move(phone);
    result.ipadScreenshotUrls = std::move(pad);
    return result;
}

TEST(ShowcasePreviewTest, ChoosesThePreviewByTheRulesInOrder)
{
    // Five shots, more than the four an iPhone preview takes or the three an iPad one takes, so
    // both limits show.
    const Urls tall = {shot("a", "392x696"), shot("b", "392x696"), shot("c", "392x696"), shot("d", "392x696"),
                       shot("e", "392x696")};
    // The longer side grows to 1200 and the other follows: 392 * 1200 / 696 = 675.9, rounded to
    // 676.
    const Urls tallBig = {shot("a", "676x1200"), shot("b", "676x1200"), shot("c", "676x1200"), shot("d", "676x1200")};

    struct Row
    {
        std::string name;
        ITunesApp app;
        Platform platform;
        // No value means the page has not been read, which can give pending; an empty list means
        // it was read and had no shots, which falls back to the app's own.
        std::optional<Urls> page;
        ShowcasePreview expected;
    };

    // Shots already longer than 1200, such as 1280x800, keep their size, while 640x400 becomes
    // 1200x750. A wide first shot gives a landscape preview of that shot alone, and an address
    // without a size counts as portrait and stays unchanged.
    const std::vector<Row> rows = {
        {"mac app with mac shots",
         app("mac-software", {shot("m", "1280x800")}),
         Platform::mac,
         std::nullopt,
         {Kind::landscape, {shot("m", "1280x800")}}},
        {"mac app, small shot enlarged",
         app("mac-software", {shot("m", "640x400")}),
         Platform::mac,
         Urls{},
         {Kind::landscape, {shot("m", "1200x750")}}},
        {"phone app on mac, no page read", app("software", tall), Platform::mac, std::nullopt, {Kind::pending, {}}},
        {"phone app on mac, page shots",
         app("software", tall),
         Platform::mac,
         Urls{shot("p", "1280x800")},
         {Kind::landscape, {shot("p", "1280x800")}}},
        {"phone app on mac, empty page", app("software", tall), Platform::mac, Urls{}, {Kind::portrait, tallBig}},
        {"mac app without shots, empty page", app("mac-software", {}), Platform::mac, Urls{}, {Kind::none, {}}},
        {"iphone portrait takes four",
         app("software", tall),
         Platform::iphone,
         std::nullopt,
         {Kind::portrait, tallBig}},
        {"ipad portrait takes three",
         app("software", {}, tall),
         Platform::ipad,
         std::nullopt,
         {Kind::portrait, {tallBig[0], tallBig[1], tallBig[2]}}},
        {"iphone wide first shot",
         app("software", {shot("w", "696x392"), shot("t", "392x696")}),
         Platform::iphone,
         std::nullopt,
         {Kind::landscape, {shot("w", "1200x676")}}},
        {"no size in the address",
         app("software", {"https://img.example/a.png"}),
         Platform::iphone,
         std::nullopt,
         {Kind::portrait, {"https://img.example/a.png"}}},
        {"nothing at all", app("software", {}), Platform::iphone, std::nullopt, {Kind::none, {}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto preview = ShowcasePreview::content(row.app, row.platform, row.page);
        EXPECT_EQ(preview.kind, row.expected.kind);
        EXPECT_EQ(preview.urls, row.expected.urls);
    }
}

} // namespace
