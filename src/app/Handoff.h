#pragma once

#include "app/BlockingCall.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace korvane {

/// The awaitable of runOnWorker(): the body runs on the pool; the awaiting coroutine resumes on the
/// main thread with the body's value, or with its exception rethrown, but only while the owner
/// lives. When the owner is gone the coroutine is never resumed, so nothing after the await can
/// touch it; its frame goes with the task that holds it.
template <class Result>
class WorkerHandoff
{
public:
    WorkerHandoff(QObject* owner, QThreadPool& pool, std::function<Result()> body)
        : m_owner(owner)
        , m_pool(pool)
        , m_body(std::move(body))
        , m_state(std::make_shared<State>())
    {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The state outlives the frame when the owner's task is dropped while the body runs; the
        // guard is read only on the main thread.
        m_pool.start([state = m_state, body = std::move(m_body), owner = m_owner, waiting] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    body();
                } else {
                    state->value.emplace(body());
                }
            } catch (...) {
                state->failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [owner, waiting] {
                    if (owner) {
                        waiting.resume();
                    }
                },
                Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (m_state->failure) {
            std::rethrow_exception(m_state->failure);
        }
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*m_state->value);
        }
    }

private:
    struct Value
    {};

    struct State
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, Value, Result>> value;
        std::exception_ptr failure;
    };

    QPointer<QObject> m_owner;
    QThreadPool& m_pool;
    std::function<Result()> m_body;
    std::shared_ptr<State> m_state;
};

/// GCC 12 destroys the temporaries of a co_await expression twice, so a body that owns anything
/// (a lambda that captures by value) must be a named variable, not a temporary in the expression.
template <class Body>
inline constexpr bool isSafeBody =
    std::is_lvalue_reference_v<Body> || std::is_trivially_destructible_v<std::remove_cvref_t<Body>>;

/// `co_await runOnWorker(this, pool, body)`: runs the blocking body on the pool and comes back to
/// the main thread with its value (an exception it throws is rethrown there), only while `owner`
/// lives. The body must not use the owner: it runs while the owner may be destroyed.
template <class Body>
auto runOnWorker(QObject* owner, QThreadPool& pool, Body&& body) -> WorkerHandoff<std::invoke_result_t<Body>>
{
    static_assert(isSafeBody<Body>, "name the body before awaiting it (see isSafeBody)");
    return {owner, pool, std::forward<Body>(body)};
}

/// Like runOnWorker(), but the failure comes back as a value: what the body returned, or how it
/// failed (cancelled, the transport's code, the message).
template <class Body>
auto attemptOnWorker(QObject* owner, QThreadPool& pool, Body&& body)
    -> WorkerHandoff<decltype(attempt(std::declval<std::remove_cvref_t<Body>&>()))>
{
    static_assert(isSafeBody<Body>, "name the body before awaiting it (see isSafeBody)");
    return {owner, pool, [body = std::forward<Body>(body)]() mutable {
                return attempt(body);
            }};
}

} // namespace korvane
