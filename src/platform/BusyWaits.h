#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvane {

/// How the connections of one store wait for a write lock that another connection holds: up to
/// their time-out, in growing steps as SQLite's own busy time-out waits, and not at all once the
/// waits are abandoned, when the application ends and nothing may hold it up. Thread-safe.
class BusyWaits
{
public:
    /// The busy handler's answer after `count` earlier waits of one statement: waits once more and
    /// returns true, or returns false (the statement fails as busy) when the time-out is spent or
    /// the waits are abandoned, also while waiting.
    bool waitAgain(int count, std::chrono::milliseconds timeout);

    /// Ends every wait at once, and those to come before they begin.
    void abandon();

private:
    std::mutex m_mutex;
    std::condition_variable m_abandonedChanged;
    bool m_abandoned = false;
};

} // namespace korvane
