/*
 * Checks that cancellation reaches copies of a token, a sleeping thread and a token combined from
 * two others. A cancelled wait ends by throwing, and the future carries that exception back to the
 * test.
 */
#include "platform/CancelToken.h"

#include "platform/Sleeper.h"

#include <future>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using namespace std::chrono_literals;

TEST(CancelTokenTest, CopiesShareOneFlag)
{
    CancelToken token;
    const CancelToken copy = token;
    EXPECT_FALSE(copy.isCancelled());
    EXPECT_NO_THROW(copy.throwIfCancelled());
    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_THROW(copy.throwIfCancelled(), CancelledError);
}

TEST(CancelTokenTest, ThreadSleeperEndsAtOnceWhenCancelled)
{
    CancelToken cancelled;
    // Cancelled before the wait begins, so the sleeper must notice the flag without first
    // sleeping.
    cancelled.cancel();
    EXPECT_THROW(ThreadSleeper::shared().sleepFor(1h, cancelled), CancelledError);

    // An hour-long wait returns only because another thread cancels it.
    CancelToken token;
    // The cancel below may land before or during the sleep; both must end it, or get() would block
    // for the hour.
    auto sleeping = std::async(std::launch::async, [&] { ThreadSleeper::shared().sleepFor(1h, token); });
    token.cancel();
    EXPECT_THROW(sleeping.get(), CancelledError);
}

TEST(CancelTokenTest, EitherOfEndsWithEitherTokenAndLeavesThemAlone)
{
    for (const bool firstEnds : {true, false}) {
        SCOPED_TRACE(firstEnds ? "the first ends" : "the second ends");
        const CancelToken first;
        const CancelToken second;
        const CancelToken either = CancelToken::eitherOf(first, second);
        auto sleeping = std::async(std::launch::async, [&] { ThreadSleeper::shared().sleepFor(1h, either); });
        (firstEnds ? first : second).cancel();
        EXPECT_THROW(sleeping.get(), CancelledError);
        // A token combined after one source has ended must start out cancelled.
        EXPECT_TRUE(CancelToken::eitherOf(first, second).isCancelled()) << "made after one ended";
    }
    const CancelToken first;
    const CancelToken second;
    // Cancellation flows from the sources to the combined token, not back.
    CancelToken::eitherOf(first, second).cancel();
    EXPECT_FALSE(first.isCancelled());
    EXPECT_FALSE(second.isCancelled());
}

} // namespace
} // namespace korvane
