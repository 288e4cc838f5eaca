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
    cancelled.cancel();
    EXPECT_THROW(ThreadSleeper::shared().sleepFor(1h, cancelled), CancelledError);

    // An hour-long wait returns only because another thread cancels it.
    CancelToken token;
    auto sleeping = std::async(std::launch::async, [&] { ThreadSleeper::shared().sleepFor(1h, token); });
    token.cancel();
    EXPECT_THROW(sleeping.get(), CancelledError);
}

} // namespace
} // namespace korvane
