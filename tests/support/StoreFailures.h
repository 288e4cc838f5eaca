#pragma once

#include "platform/StoreWaitCap.h"
#include "support/FakeStore.h"

#include <array>
#include <chrono>
#include <string>

namespace korvane::test {

/// The ways a store request fails that a user meets every day; each is told as a failure, never as an
/// answer.
enum class StoreFailure
{
    /// HTTP 503 to the request and to every retry.
    serverError,
    /// The reply is held back past the request time-out.
    timedOut,
    /// A 200 whose body no reader of the store takes.
    unreadable,
};

inline constexpr std::array kStoreFailures{StoreFailure::serverError, StoreFailure::timedOut, StoreFailure::unreadable};

/// The failure as a row name.
inline std::string storeFailureName(StoreFailure failure)
{
    switch (failure) {
    case StoreFailure::serverError:
        return "503 after retries";
    case StoreFailure::timedOut:
        return "a time-out";
    case StoreFailure::unreadable:
        return "an unreadable reply";
    }
    return "?";
}

/// The ceiling on the clients' time-outs and pauses while a test of failures runs (a StoreWaitCap of it):
/// far longer than the fake store takes for any reply it gives at once, on a loaded machine too, and
/// shorter than the reply it holds back (FakeStore::maxDelay).
inline constexpr std::chrono::milliseconds kFailureWaitCeiling{1000};

/// A StoreWaitCap of kFailureWaitCeiling: what a test of failures holds while the store is asked.
class ShortStoreWaits : public StoreWaitCap
{
public:
    ShortStoreWaits()
        : StoreWaitCap(kFailureWaitCeiling)
    {}
};

/// The fake store's reply that fails the request in that way.
inline FakeReply failingReply(StoreFailure failure)
{
    switch (failure) {
    case StoreFailure::serverError:
        return FakeReply::withStatus(503, "Service Unavailable");
    case StoreFailure::timedOut: {
        // A failure too should it ever arrive, so that a missing ceiling shows as the wrong words.
        FakeReply held = FakeReply::withStatus(503, "Service Unavailable");
        held.delay = FakeStore::maxDelay;
        return held;
    }
    case StoreFailure::unreadable:
        return FakeReply::json(R"({"resultCount":1,"results":[{"trackId":)");
    }
    return FakeReply::withStatus(500);
}

/// A part of the text that tells the failure, whatever asked: the status for a server error and the
/// transport's words for a time-out. An unreadable reply is told in its reader's words, which differ.
inline std::string storeFailureWords(StoreFailure failure)
{
    switch (failure) {
    case StoreFailure::serverError:
        return "503";
    case StoreFailure::timedOut:
        return "timed out";
    case StoreFailure::unreadable:
        break;
    }
    return {};
}

} // namespace korvane::test
