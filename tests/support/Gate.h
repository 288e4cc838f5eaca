#pragma once

#include "support/FakeStore.h"

#include <future>

namespace korvane::test {

/// Holds back a fake store's reply until the test opens it (never longer than the fake store's cap).
/// Opened from the test's thread; waited on from the server's. A gate that goes opens, so that a
/// test that failed before opening it lets go of the thread that waits.
class Gate
{
public:
    Gate() = default;

    ~Gate() { open(); }

    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void wait() const
    {
        // A copy: the gate may go while this waits.
        const std::shared_future<void> opened = m_opened;
        opened.wait_for(FakeStore::maxDelay);
    }

    void open()
    {
        if (!m_done) {
            m_done = true;
            m_promise.set_value();
        }
    }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_opened = m_promise.get_future().share();
    bool m_done = false;
};

} // namespace korvane::test
