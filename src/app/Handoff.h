#pragma once

#include "app/BlockingCall.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace korvane {

/// What a hand-off throws into the awaiting coroutine when its owner is gone. It is no
/// std::exception on purpose: the handlers in our coroutines catch those and then go on using their
/// owner, so this one unwinds past them and ends the coroutine, freeing its frame.
struct OwnerGone
{};

/// The awaitable of runOnWorker(): the body runs on the pool; the awaiting coroutine resumes on the
/// main thread with the body's value, or with its exception rethrown. When the owner is gone by
/// then, the coroutine is resumed only to unwind (OwnerGone): nothing after the await runs.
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
        // The state outlives the frame when the owner's task is dropped while the body runs.
        auto resumption = std::make_shared<Resumption>(m_state, m_owner, waiting);
        m_pool.start([state = m_state, body = std::move(m_body), resumption = std::move(resumption)]() mutable {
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
                QCoreApplication::instance(), [resumption = std::move(resumption)] { resumption->resume(); },
                Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (m_state->ownerGone) {
            throw OwnerGone{};
        }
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
        bool ownerGone = false;
    };

    /// Resumes the awaiting coroutine exactly once, on the thread that awaited: from the event loop
    /// with the body's outcome, or, when the application ends before that event is delivered and
    /// drops it, only to unwind, so that no coroutine frame outlives the application.
    class Resumption
    {
    public:
        Resumption(std::shared_ptr<State> state, QObject* owner, std::coroutine_handle<> waiting)
            : m_state(std::move(state))
            , m_owner(owner)
            , m_waiting(waiting)
            , m_thread(QThread::currentThread())
        {}

        Resumption(const Resumption&) = delete;
        Resumption& operator=(const Resumption&) = delete;

        ~Resumption()
        {
            if (m_waiting && QThread::currentThread() == m_thread) {
                m_state->ownerGone = true;
                std::exchange(m_waiting, {}).resume();
            }
        }

        void resume()
        {
            m_state->ownerGone = m_owner.isNull();
            std::exchange(m_waiting, {}).resume();
        }

    private:
        std::shared_ptr<State> m_state;
        QPointer<QObject> m_owner;
        std::coroutine_handle<> m_waiting;
        QThread* m_thread;
    };

    QPointer<QObject> m_owner;
    QThreadPool& m_pool;
    std::function<Result()> m_body;
    std::shared_ptr<State> m_state;
};

/// Runs `call` on the main thread, from any thread, unless `receiver` is gone by then. Take the
/// guard on the main thread, where the receiver is destroyed, and copy it into the worker's code.
/// Calls posted from one thread run in the order they were posted, and before a hand-off that
/// the same thread posts after them (runOnWorker) resumes its coroutine.
template <class Receiver, class Call>
void postToMain(const QPointer<Receiver>& receiver, Call&& call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, call = std::forward<Call>(call)]() mutable {
            if (receiver) {
                call();
            }
        },
        Qt::QueuedConnection);
}

/// postToMain() for a receiver on the main thread, posting from the main thread.
template <class Call>
void postToMain(QObject* receiver, Call&& call)
{
    postToMain(QPointer<QObject>(receiver), std::forward<Call>(call));
}

/// GCC 12 destroys the temporaries of a co_await expression twice, so a body that owns anything
/// (a lambda that captures by value) must be a named variable, not a temporary in the expression.
template <class Body>
inline constexpr bool isSafeBody =
    std::is_lvalue_reference_v<Body> || std::is_trivially_destructible_v<std::remove_cvref_t<Body>>;

/// `co_await runOnWorker(this, pool, body)`: runs the blocking body on the pool and comes back to
/// the main thread with its value (an exception it throws is rethrown there). Once `owner` is gone
/// the coroutine ends at the await instead (see OwnerGone). The body must not use the owner: it
/// runs while the owner may be destroyed.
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
