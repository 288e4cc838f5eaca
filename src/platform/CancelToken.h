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

    /// A new token, cancelled as soon as either of these is (at once when one already is), or by its
    /// own cancel(), which leaves the two alone: a wait that ends for its caller and for another reason.
    static CancelToken eitherOf(const CancelToken& first, const CancelToken& second);

private:
    struct State;
    std::shared_ptr<State> m_state;

    /// Cancels this token too once `leader` is cancelled.
    void follow(const CancelToken& leader) const;
};

} // namespace korvane
