#pragma once

#include "support/FakeStore.h"

#include <chrono>
#include <future>

namespace korvane::test {

/// Holds back a fake store's reply until the test opens it (never longer than its cap, the fake
/// store's unless given). Opened from the test's thread; waited on from the server's. A gate that
/// goes opens, so that a test that failed before opening it lets go of the thread that waits.
class Gate
{
public:
    Gate() = default;

    /// Holds for at most `cap`: longer than the fake store's cap where the test must tell a wait for
    /// the reply from one that did not wait.
    explicit Gate(std::chrono::milliseconds cap)
        : m_cap(cap)
    {}

    /// The cap of a gate that holds a store's worker: as long as a test waits for anything, so that
    /// the worker stays held through a slow step (a start of the application in a sanitizer build on
    /// a loaded machine takes longer than the fake store's cap).
    static constexpr std::chrono::milliseconds workerCap{60000};

    ~Gate() { open(); }

    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void wait() const
    {
        // A copy: the gate may go while this waits.
        const std::shared_future<void> opened = m_opened;
        opened.wait_for(m_cap);
    }

    void open()
    {
        if (!m_done) {
            m_done = true;
            m_promise.set_value();
        }
    }

private:
    std::chrono::milliseconds m_cap = FakeStore::maxDelay;
    std::promise<void> m_promise;
    std::shared_future<void> m_opened = m_promise.get_future().share();
    bool m_done = false;
};

} // namespace korvane::test
