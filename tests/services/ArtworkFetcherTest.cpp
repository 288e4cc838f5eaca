/*
 * Checks the image loader against a fake store that counts requests, which shows whether an answer
 * came from the network, a shared download or the disk cache. The fixture supplies the options and
 * the store, and tests that need a cap or stricter rules change the options before making a
 * fetcher.
 */
#include "services/ArtworkFetcher.h"

#include "support/FakeStore.h"
#include "support/TempXdg.h"

#include <gtest/gtest.h>
#include <thread>

using namespace korvane;
using korvane::test::FakeReply;
using korvane::test::FakeStore;

namespace {

class ArtworkFetcherTest : public korvane::test::XdgTest
{
protected:
    // Without the disk cache the directory stays unset, so a shared answer can only come from the
    // running download.
    ArtworkFetcher::Options options(bool diskCache = true) const
    {
        ArtworkFetcher::Options result;
        if (diskCache) {
            result.cacheDir = ArtworkFetcher::defaultCacheDir();
        }
        result.allowLoopbackHttp = true;
        return result;
    }

    FakeStore store;
};

TEST_F(ArtworkFetcherTest, TwoLoadsAtOnceMakeOneRequest)
{
    // The reply waits until the second caller has joined the download, so the two surely overlap.
    ArtworkFetcher fetcher(options(false));
    store.answerWith("/a/100x100bb.png", [&](const auto&) {
        // The wait is bounded, so a fetcher that does not join the callers fails the request count
        // instead of hanging the test.
        for (int i = 0; i < 1'000'000 && fetcher.waitingCallers() < 2; ++i) {
            std::this_thread::yield();
        }
        return FakeReply::withStatus(200, "PNGBYTES");
    });
    const auto url = store.url("/a/100x100bb.png");
    std::optional<std::string> first;
    std::thread thread([&] { first = fetcher.fetch(url); });
    const auto second = fetcher.fetch(url);
    // The other thread writes the first result, so it may be read only after the join.
    thread.join();
    EXPECT_EQ(first, "PNGBYTES");
    EXPECT_EQ(second, "PNGBYTES");
    EXPECT_EQ(store.requestCount(), 1u);
    EXPECT_EQ(fetcher.waitingCallers(), 0u);
}

TEST_F(ArtworkFetcherTest, DiskCacheAnswersALaterLoadAndOutlivesTheFetcher)
{
    // The length is given because the body holds a NUL; all 8 bytes must survive the cache.
    store.answer("/a/1x1bb.png", FakeReply::withStatus(200, std::string("bytes\0\n\xff", 8)));
    const auto url = store.url("/a/1x1bb.png");
    // This fetcher is gone before the next one is made, so only the disk can link them.
    EXPECT_EQ(ArtworkFetcher(options()).fetch(url), std::string("bytes\0\n\xff", 8));
    ArtworkFetcher fetcher(options());
    EXPECT_EQ(fetcher.fetch(url), std::string("bytes\0\n\xff", 8));
    EXPECT_EQ(store.requestCount(), 1u);

    const auto file = fetcher.cacheFile(url);
    EXPECT_EQ(file.parent_path(), xdg.cacheHome() / "Korvane" / "Artwork");
    // Hexadecimal digits alone, so no slash or other sign from the address reaches the file name.
    EXPECT_EQ(file.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(ArtworkFetcherTest, FailuresGiveNothingAndAreNotCached)
{
    store.answerInTurn("/a/2x2bb.png", {FakeReply::withStatus(404, "missing"), FakeReply::withStatus(200, "ok")});
    const auto url = store.url("/a/2x2bb.png");
    ArtworkFetcher fetcher(options());
    EXPECT_EQ(fetcher.fetch(url), std::nullopt);
    // Getting the second reply proves that the 404 was not kept.
    EXPECT_EQ(fetcher.fetch(url), "ok");
    EXPECT_EQ(store.requestCount(), 2u);

    auto capped = options();
    capped.maxImageBytes = 10;
    store.answer("/big.png", FakeReply::withStatus(200, std::string(100, 'x')));
    EXPECT_EQ(ArtworkFetcher(capped).fetch(store.url("/big.png")), std::nullopt);
}

TEST_F(ArtworkFetcherTest, OnlyHttpsIsLoaded)
{
    store.answer("/a/3x3bb.png", FakeReply::withStatus(200, "ok"));
    ArtworkFetcher::Options strict;
    strict.cacheDir = ArtworkFetcher::defaultCacheDir();
    ArtworkFetcher fetcher(strict);
    for (const auto& url :
         {store.url("/a/3x3bb.png"), "ftp://127.0.0.1:" + std::to_string(store.port()) + "/a.png",
          std::string("file:///etc/hostname"), std::string("http://example.com/a.png"), std::string("not a url")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(fetcher.fetch(url), std::nullopt);
    }
    // No request at all: the address is refused before anything is sent.
    EXPECT_EQ(store.requestCount(), 0u);
}

TEST_F(ArtworkFetcherTest, DiskCacheIsTrimmedToItsCap)
{
    auto small = options();
    small.maxDiskBytes = 1000;
    ArtworkFetcher fetcher(small);
    // Five images of 300 bytes make 1500, so at most three fit under the cap of 1000.
    for (int i = 0; i < 5; ++i) {
        const auto path = "/img" + std::to_string(i) + ".png";
        store.answer(path, FakeReply::withStatus(200, std::string(300, 'x')));
        ASSERT_TRUE(fetcher.fetch(store.url(path)));
    }
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(small.cacheDir)) {
        total += entry.file_size();
    }
    EXPECT_LE(total, 1000u);
    // Trimming must not simply empty the cache.
    EXPECT_GT(total, 0u);
}

} // namespace
