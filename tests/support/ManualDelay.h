#pragma once

#include "views/search/SearchDelay.h"

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <vector>

namespace korvane::test {

/// A search pause on a clock that moves only when told: each wait resumes in advance() once its
/// time has come. Main thread.
class ManualDelay
{
public:
    SearchDelay delay()
    {
        return [this](std::chrono::milliseconds duration) -> QCoro::Task<> {
            co_await Wait{this, m_now + duration};
        };
    }

    /// Moves the clock and resumes every wait that is due, earliest first.
    void advance(std::chrono::milliseconds duration)
    {
        m_now += duration;
        std::stable_sort(m_waiting.begin(), m_waiting.end(),
                         [](const Waiter& a, const Waiter& b) { return a.due < b.due; });
        std::vector<Waiter> due;
        std::erase_if(m_waiting, [&](const Waiter& waiter) {
            if (waiter.due <= m_now) {
                due.push_back(waiter);
                return true;
            }
            return false;
        });
        for (const Waiter& waiter : due) {
            waiter.handle.resume();
        }
    }

    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct Waiter
    {
        std::chrono::milliseconds due;
        std::coroutine_handle<> handle;
    };

    struct Wait
    {
        ManualDelay* owner;
        std::chrono::milliseconds due;

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle) { owner->m_waiting.push_back({due, handle}); }

        void await_resume() const noexcept {}
    };

    std::chrono::milliseconds m_now{0};
    std::vector<Waiter> m_waiting;
};

} // namespace korvane::test
