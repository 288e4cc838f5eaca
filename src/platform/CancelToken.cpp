#include "platform/CancelToken.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace korvane {

struct CancelToken::State
{
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable wake;
};

CancelledError::CancelledError()
    : std::runtime_error("cancelled")
{}

CancelToken::CancelToken()
    : m_state(std::make_shared<State>())
{}

void CancelToken::cancel() const
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
    }
    m_state->wake.notify_all();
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
    return m_state->wake.wait_for(lock, duration, [this] { return m_state->cancelled.load(); });
}

} // namespace korvane
