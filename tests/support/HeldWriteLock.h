#pragma once

#include "platform/ModelContext.h"
#include "platform/Store.h"

#include <memory>

namespace korvane::test {

/// Another process's hold on the store's write lock, as a connection of its own in the middle of a
/// write: every other writer waits for it up to its busy time-out. Released when it goes.
class HeldWriteLock
{
public:
    explicit HeldWriteLock(const Store& store)
        : m_holder(store.newContext())
    {
        m_holder->connection().execute("BEGIN IMMEDIATE");
    }

    ~HeldWriteLock() { release(); }

    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    void release()
    {
        if (m_held) {
            m_held = false;
            m_holder->connection().execute("ROLLBACK");
        }
    }

private:
    std::unique_ptr<ModelContext> m_holder;
    bool m_held = true;
};

} // namespace korvane::test
