/*
 * Copies of a token share one State, so cancelling any copy cancels them all. A token made by
 * eitherOf() has its own State, which each leader lists as a follower and cancels along with
 * itself. The links are weak: a leader does not keep its followers alive.
 */
#include "platform/CancelToken.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace korvane {

struct CancelToken::State
{
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable wake;
    /// The tokens cancelled with this one (eitherOf); those gone are dropped as new ones come.
    std::vector<std::weak_ptr<State>> followers;
};

CancelledError::CancelledError()
    : std::runtime_error("cancelled")
{}

CancelToken::CancelToken()
    : m_state(std::make_shared<State>())
{}

void CancelToken::cancel() const
{
    // Taking the list out lets the followers be cancelled without holding this mutex, and a second
    // cancel() finds nothing left to pass on.
    std::vector<std::weak_ptr<State>> followers;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
        followers.swap(m_state->followers);
    }
    m_state->wake.notify_all();
    for (const auto& follower : followers) {
        if (auto state = follower.lock()) {
            CancelToken token;
            token.m_state = std::move(state);
            token.cancel();
        }
    }
}

bool CancelToken::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancelToken::throwIfCancelled() const
{
    if (isCancelled()) {
        throw CancelledError();
    }
}

bool CancelToken::waitFor(std::chrono::nanoseconds duration) const
{
    std::unique_lock lock(m_state->mutex);
    // An already cancelled token returns at once, since the flag is checked before sleeping.
    return m_state->wake.wait_for(lock, duration, [this] { return m_state->cancelled.load(); });
}

CancelToken CancelToken::eitherOf(const CancelToken& first, const CancelToken& second)
{
    CancelToken either;
    either.follow(first);
    either.follow(second);
    return either;
}

void CancelToken::follow(const CancelToken& leader) const
{
    {
        // cancel() sets the flag and takes the list under this same mutex, so a follower is either
        // in that list or sees the flag here.
        std::lock_guard lock(leader.m_state->mutex);
        if (!leader.m_state->cancelled) {
            std::erase_if(leader.m_state->followers,
                          [](const std::weak_ptr<State>& follower) { return follower.expired(); });
            leader.m_state->followers.push_back(m_state);
            return;
        }
    }
    cancel();
}

} // namespace korvane
