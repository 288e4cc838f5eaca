#pragma once

#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

namespace korvane {

/// The key of the work that a view has under way (an app, a storefront, a platform, a list). Making
/// another key current cancels the work started for the previous one, and a result is applied only
/// while the key it was started for is still current: a late answer for an old question is dropped.
/// Destroying the helper drops every result still under way. Main thread.
class KeyedTask
{
public:
    /// What a piece of work carries to tell later whether its result still counts.
    struct Ticket
    {
        QString key;
        std::uint64_t generation = 0;
        CancelToken cancel;
    };

    KeyedTask()
        : m_state(std::make_shared<State>())
    {}

    ~KeyedTask() { m_state->cancel.cancel(); }

    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;

    const QString& key() const { return m_state->key; }

    /// True while work has been started for the current key and not cancelled since.
    bool isActive() const { return m_state->active; }

    /// Makes `key` current. Returns false, and changes nothing, when it already is and its work was
    /// not cancelled; otherwise cancels the earlier work and returns true.
    bool setKey(const QString& key)
    {
        if (m_state->active && key == m_state->key) {
            return false;
        }
        m_state->cancel.cancel();
        m_state->cancel = CancelToken();
        m_state->key = key;
        ++m_state->generation;
        m_state->active = true;
        return true;
    }

    /// Cancels the current work; the next setKey() starts again, even for the same key.
    void cancel()
    {
        m_state->cancel.cancel();
        m_state->active = false;
        ++m_state->generation;
    }

    Ticket ticket() const { return Ticket{m_state->key, m_state->generation, m_state->cancel}; }

    bool isCurrent(const Ticket& ticket) const { return isCurrent(*m_state, ticket); }

    /// Starts `work(token)` (a coroutine giving a value) when `key` is not already current, and hands
    /// its value to `apply` only if the key is still current when it ends. Returns whether it started.
    template <typename Work, typename Apply>
    bool run(const QString& key, Work work, Apply apply)
    {
        if (!setKey(key)) {
            return false;
        }
        follow(std::weak_ptr<State>(m_state), ticket(), std::move(work), std::move(apply));
        return true;
    }

private:
    struct State
    {
        QString key;
        std::uint64_t generation = 0;
        CancelToken cancel;
        bool active = false;
    };

    static bool isCurrent(const State& state, const Ticket& ticket)
    {
        return state.active && state.generation == ticket.generation && !ticket.cancel.isCancelled();
    }

    // Runs on by itself after run() returns; the weak state tells whether the helper still lives.
    template <typename Work, typename Apply>
    static QCoro::Task<> follow(std::weak_ptr<State> weak, Ticket ticket, Work work, Apply apply)
    {
        auto result = co_await work(ticket.cancel);
        const auto state = weak.lock();
        if (state && isCurrent(*state, ticket)) {
            apply(std::move(result));
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace korvane
