/*
 * These tests run StoreScraper in two ways: through productPage against a fake store that counts
 * requests, and through its static functions on page text built in memory. The fixture and the
 * page and shelves helpers supply the documents, and the request count tells whether an answer
 * came from the store or from what the scraper already held. Together they pin down three
 * outcomes: a page that was read is kept, a failed reading is thrown and not kept, and a readable
 * page with unexpected content gives empty fields. The threaded tests depend on delayed replies,
 * so that one reading is still open when other callers arrive.
 */
#include "services/StoreScraper.h"

#include "models/StrictJson.h"
#include "platform/CancelToken.h"
#include "platform/TransportError.h"
#include "services/ITunesError.h"
#include "support/FakeStore.h"
#include "support/Fixtures.h"
#include "support/NestedJson.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace korvane {
namespace {

// Puts the block into the script element as it stands, without escaping, so broken JSON and bytes
// that are not UTF-8 reach the scraper unchanged.
std::string page(const std::string& block)
{
    return "<html><body><script type=\"application/json\" id=\"serialized-server-data\">" + block +
           "</script></body></html>";
}

// The mapping must be a complete JSON value, its own braces included; it ends up at
// data[0].data.shelfMapping.
std::string shelves(const std::string& mapping)
{
    return page(R"({"data":[{"data":{"shelfMapping":)" + mapping + "}}]}");
}

// GoogleTest builds a new fixture for each test, so no page kept by one test can answer another.
class StoreScraperTest : public ::testing::Test
{
protected:
    // Has to stay above the scraper: members are initialised in the order of their declaration,
    // and the scraper's initialiser asks the store for its address.
    test::FakeStore store;
    StoreScraper scraper{store.baseUrl()};
};

TEST_F(StoreScraperTest, ReadsAProductPageOnceAndKeepsIt)
{
    store.answer("/us/app/id123", test::FakeReply::html(test::readOwnFixture("catalog/product-page.html")));
    const auto product = scraper.productPage(123, "us");
    EXPECT_EQ(product.screenshots, (std::vector<std::string>{"https://is1.example/image/a/1280x800bb.webp",
                                                             "https://is1.example/image/b/1280x800bb.webp"}))
        << "malformed items and plain-http addresses are skipped";
    EXPECT_EQ(product.descriptionBlock, "New: sync across devices!\n\nFoo Writer is a calm place to write.");
    EXPECT_EQ(product.bundleIds, (std::vector<std::int64_t>{1200, 1100}));
    ASSERT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(store.requests()[0].header("User-Agent"), StoreScraper::userAgent);

    // The result equals the first one while the count stays at 1, so it came from the kept page
    // and not from a second request.
    EXPECT_EQ(scraper.productPage(123, "us"), product);
    EXPECT_EQ(store.requestCount(), 1u);
    // What is kept belongs to an id and a storefront together: the page read for us must not be
    // returned for gb.
    EXPECT_THROW(scraper.productPage(123, "gb"), ITunesError) << "another storefront asks again (404 here)";
    EXPECT_EQ(store.requestCount(), 2u);
}

TEST_F(StoreScraperTest, CallersAtTheSameTimeShareOneReading)
{
    struct Row
    {
        const char* name;
        test::FakeReply reply;
        bool succeeds;
    };

    // The delay holds the first reading open while the other threads start. Without it the failure
    // row could see a second request, because a failure that has already ended is not kept for
    // later callers.
    test::FakeReply slowPage = test::FakeReply::html(test::readOwnFixture("catalog/product-page.html"));
    slowPage.delay = std::chrono::milliseconds(300);
    test::FakeReply slowFailure = test::FakeReply::withStatus(500);
    slowFailure.delay = std::chrono::milliseconds(300);
    const std::vector<Row> rows = {{"page", slowPage, true}, {"failure", slowFailure, false}};
    std::int64_t id = 500;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.clearRequests();
        // Gives each row its own id, 501 and then 502, so the page kept by the first row cannot
        // answer the second. The threads read id by reference, which works because they are joined
        // before it changes.
        const std::string path = "/us/app/id" + std::to_string(++id);
        store.answer(path, row.reply);
        std::atomic<int> succeeded = 0;
        std::vector<std::thread> callers;
        for (int i = 0; i < 3; ++i) {
            callers.emplace_back([&] {
                // An exception that left the thread's function would end the whole process, so a
                // failure is swallowed here and shows only as a missing success.
                try {
                    scraper.productPage(id, "us");
                    ++succeeded;
                } catch (const std::exception&) {
                }
            });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
        // One request serves all three callers, and they share its outcome: three successes for
        // the page, none for the failure.
        EXPECT_EQ(store.requestsFor(path).size(), 1u);
        EXPECT_EQ(succeeded, row.succeeds ? 3 : 0);
    }
}

// A caller that gives up does not fail the one waiting for the same page: that one reads it itself.
TEST_F(StoreScraperTest, AReadingGivenUpLeavesTheWaiterToReadThePage)
{
    test::FakeReply slowPage = test::FakeReply::html(test::readOwnFixture("catalog/product-page.html"));
    slowPage.delay = std::chrono::milliseconds(300);
    store.answer("/us/app/id600", slowPage);
    CancelToken givenUp;
    std::thread first([&] { EXPECT_ANY_THROW(scraper.productPage(600, "us", givenUp)); });
    // Waits until the first caller's request has reached the store; only then is it certain that
    // this caller, and not the second, began the reading.
    while (store.requestCount() == 0) {
        std::this_thread::yield();
    }
    std::optional<StoreScraper::ProductPage> page;
    std::thread second([&] { page = scraper.productPage(600, "us"); });
    // The second thread may or may not be waiting already. Either way the outcome is the same,
    // since it must then read the page with a request of its own.
    givenUp.cancel();
    first.join();
    second.join();
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->bundleIds, (std::vector<std::int64_t>{1200, 1100}));
    // One request from the caller that gave up and one from the second caller.
    EXPECT_EQ(store.requestsFor("/us/app/id600").size(), 2u);
}

// A page nested deeper than any real one is not read: before the bound, a million levels in its shelves
// took the process down.
TEST_F(StoreScraperTest, PagesNestedBeyondTheBoundAreUnreadable)
{
    struct Row
    {
        const char* name;
        std::size_t levels;
        bool readable;
    };

    const std::string description = R"("description":{"items":[{"paragraph":{"text":"Calm."}}]})";
    // The arrays do not start at the top: the outer object, the data array, its element, the inner
    // data object and the mapping already take five levels, so the first row leaves room for them.
    const std::vector<Row> rows = {
        {"within the bound", StrictJson::kMaxNesting - 8, true},
        {"a million levels", test::kMillionLevels, false},
    };
    std::int64_t id = 700;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string body = shelves("{" + description + R"(,"extra":)" + test::nestedArrays(row.levels) + "}");
        store.answer("/us/app/id" + std::to_string(++id), test::FakeReply::html(body));
        const std::optional<std::string> expected = row.readable ? std::optional<std::string>("Calm.") : std::nullopt;
        // The description stands before the deep value, yet it is lost too: a block nested too
        // deeply is refused as a whole. The static functions report that as nothing found, whereas
        // productPage throws.
        EXPECT_EQ(StoreScraper::descriptionBlock(body), expected);
        EXPECT_TRUE(StoreScraper::screenshots(body).empty());
        EXPECT_TRUE(StoreScraper::bundleIds(body).empty());
        if (row.readable) {
            EXPECT_EQ(scraper.productPage(id, "us").descriptionBlock, expected);
        } else {
            EXPECT_THROW(scraper.productPage(id, "us"), StoreScraper::UnreadablePage);
        }
    }
}

TEST_F(StoreScraperTest, BadPagesGiveTheirErrors)
{
    struct Row
    {
        const char* name;
        test::FakeReply reply;
        bool unreadable;
    };

    test::FakeReply truncated = test::FakeReply::html(test::readOwnFixture("catalog/product-page.html"));
    truncated.dropConnection = true;
    const std::vector<Row> rows = {
        {"no data block", test::FakeReply::html("<html><body>Not here</body></html>"), true},
        {"marker without end", test::FakeReply::html(R"(<script id="serialized-server-data">{"data":[)"), true},
        {"not UTF-8", test::FakeReply::html(page("{\"data\":[]}\xff\xfe")), true},
        {"empty body", test::FakeReply::html(""), true},
        {"JSON instead of a page", test::FakeReply::json(R"({"data":[]})"), true},
        {"lost half way", truncated, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store.answer("/us/app/id5", row.reply);
        store.clearRequests();
        // Calls twice for the same id, so a kept failure would show as a count of 1. The rows can
        // share one path for the same reason.
        for (int call = 0; call < 2; ++call) {
            if (row.unreadable) {
                EXPECT_THROW(scraper.productPage(5, "us"), StoreScraper::UnreadablePage);
            } else {
                EXPECT_THROW(scraper.productPage(5, "us"), TransportError);
            }
        }
        EXPECT_EQ(store.requestCount(), 2u) << "failures are not cached";
    }
    store.answer("/us/app/id6", test::FakeReply::withStatus(404));
    // The exception is caught by hand because its status code is checked as well as its type.
    try {
        scraper.productPage(6, "us");
        ADD_FAILURE();
    } catch (const ITunesError& error) {
        EXPECT_EQ(error.statusCode(), 404);
    }
}

TEST_F(StoreScraperTest, ABlockOfAnotherShapeGivesAnEmptyPage)
{
    // Here the block is found and is valid UTF-8, so the page counts as read even if the block is
    // not JSON; the result is an empty page and not UnreadablePage.
    for (const std::string block :
         {"{not json", "[]", R"({"data":[]})", R"({"data":[{"data":{"shelfMapping":[]}}]})"}) {
        SCOPED_TRACE(block);
        store.answer("/us/app/id7", test::FakeReply::html(page(block)));
        // A page that was read is kept, so with the fixture's scraper a later block could be
        // answered by the result of an earlier one.
        StoreScraper fresh(store.baseUrl());
        EXPECT_EQ(fresh.productPage(7, "us"), StoreScraper::ProductPage());
    }
    const auto before = store.requestCount();
    // A storefront code that could alter the request's path is refused before anything is sent, as
    // the unchanged count shows.
    EXPECT_THROW(scraper.productPage(7, "u s"), ITunesError);
    EXPECT_THROW(scraper.productPage(7, "../x"), ITunesError);
    EXPECT_EQ(store.requestCount(), before);
}

TEST(StoreScraperPureTest, CutsTheFirstBlockVerbatim)
{
    EXPECT_EQ(StoreScraper::serializedData(page(" \n{\"a\":1}\n ")), " \n{\"a\":1}\n ");
    EXPECT_EQ(StoreScraper::serializedData(page("one") + page("two")), "one");
    EXPECT_EQ(StoreScraper::serializedData(R"(<script ID="serialized-server-data">x</script>)"), std::nullopt);

    const std::string shelfPage = shelves(R"({
        "description":{"items":[{"paragraph":{"text":""}},{"paragraph":{"text":"Later"}}]},
        "bundleParents":{"items":[{"adamId":"1"},{"adamId":"2"},{"adamId":"1"},{"adamId":3},{"adamId":"+4"},
                                  {"adamId":"99999999999999999999"}]}})");
    EXPECT_EQ(StoreScraper::descriptionBlock(shelfPage), std::nullopt) << "only the first item counts";
    // The second "1" is a duplicate, 3 is a number and not a string, and the twenty-digit id does
    // not fit in 64 bits, so all three are dropped; "+4" is read as 4.
    EXPECT_EQ(StoreScraper::bundleIds(shelfPage), (std::vector<std::int64_t>{1, 2, 4}));
    EXPECT_TRUE(StoreScraper::screenshots(shelfPage).empty()) << "no Mac media shelf";

    // An item that is no object is skipped; the shelf's other items are read.
    const std::string mixedPage = shelves(R"({
        "product_media_mac":{"items":[5,{"screenshot":{"template":"https://a.example/{w}x{h}{c}.{f}"}}]},
        "description":{"items":[null,{"paragraph":{"text":"Kept"}}]},
        "bundleParents":{"items":[{"adamId":"1"},"2",{"adamId":"3"}]}})");
    // The placeholders are filled with 1280 for {w}, 800 for {h}, bb for {c} and webp for {f}.
    EXPECT_EQ(StoreScraper::screenshots(mixedPage), std::vector<std::string>{"https://a.example/1280x800bb.webp"});
    // The null is passed over, so the first object counts. On the page above, the first object had
    // an empty text, and that ended the search.
    EXPECT_EQ(StoreScraper::descriptionBlock(mixedPage), "Kept");
    EXPECT_EQ(StoreScraper::bundleIds(mixedPage), (std::vector<std::int64_t>{1, 3}));
}

TEST(StoreScraperPureTest, TextBeforeDescription)
{
    const std::string description = "Foo Writer is a calm place to write.";

    struct Row
    {
        const char* name;
        std::optional<std::string> block;
        std::optional<std::string> description;
        std::optional<std::string> expected;
    };

    // In the last row the whole description is not in the block, since it ends in c. Its first 120
    // characters, all a, are found right after "Hi!\n", and the text before them is trimmed to
    // "Hi!".
    const std::vector<Row> rows = {
        {"announcement first", "  New: sync!\n\n" + description + "\nMore.", description, "New: sync!"},
        {"starts with the description", description + "\nMore.", description, std::nullopt},
        {"description longer", "Short", description, std::nullopt},
        {"not found", "Something else entirely, long enough to be longer.", "Other text", std::nullopt},
        {"no block", std::nullopt, description, std::nullopt},
        {"no description", description, std::nullopt, std::nullopt},
        {"blank description", description, " \n", std::nullopt},
        {"long description probed by 120 characters", "Hi!\n" + std::string(130, 'a') + "b",
         std::string(125, 'a') + "c", "Hi!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StoreScraper::textBeforeDescription(row.block, row.description), row.expected);
    }
}

} // namespace
} // namespace korvane
