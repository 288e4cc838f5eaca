#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>

namespace korvane {

/// Thrown when a wait or an operation ends because its caller cancelled it.
class CancelledError : public std::runtime_error
{
public:
    CancelledError();
};

/// A cancellation flag shared by copies: the caller keeps one copy and cancels it, the work it
/// handed the other copies to checks it. A default token is never cancelled unless cancel() is called.
class CancelToken
{
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    /// Throws CancelledError when cancelled.
    void throwIfCancelled() const;

    /// Waits up to the duration; returns early, with true, as soon as the token is cancelled.
    bool waitFor(std::chrono::nanoseconds duration) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace korvane
