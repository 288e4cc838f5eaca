#pragma once

#include "app/LoopTimer.h"

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace korvane::test {

/// Hours pass when the test says so; a wait ends in the call that passes its time or cancels the timer.
class FakeLoopTimer : public LoopTimer
{
public:
    std::vector<std::chrono::seconds> requested;
    /// Waits that have begun, and those of them not ended, shared so that they can be read after
    /// the timer is gone.
    std::shared_ptr<int> begun = std::make_shared<int>(0);
    std::shared_ptr<int> pending = std::make_shared<int>(0);

    QCoro::Task<bool> sleepFor(std::chrono::seconds duration) override
    {
        requested.push_back(duration);
        const auto counted = pending;
        ++*begun;
        ++*counted;
        const auto deadline = m_elapsed + duration;
        while (!m_cancelled && m_elapsed < deadline) {
            co_await Turn{m_waiting};
        }
        --*counted;
        co_return !m_cancelled;
    }

    void cancel() override
    {
        m_cancelled = true;
        resumeAll();
    }

    void advance(std::chrono::seconds duration)
    {
        m_elapsed += duration;
        resumeAll();
    }

private:
    struct Turn
    {
        std::vector<std::coroutine_handle<>>& waiting;

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> handle) { waiting.push_back(handle); }

        void await_resume() const noexcept {}
    };

    // A wait that is not due yet puts itself back on the list.
    void resumeAll()
    {
        for (const auto handle : std::exchange(m_waiting, {})) {
            handle.resume();
        }
    }

    std::chrono::seconds m_elapsed{0};
    bool m_cancelled = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace korvane::test
