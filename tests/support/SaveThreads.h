#pragma once

#include "platform/Store.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <vector>

namespace korvane::test {

/// Notes the thread of every save of a store's contexts, for tests that keep the library's writes
/// off the main thread. Saves the test itself makes count too: clear() after making them.
class SaveThreads
{
public:
    explicit SaveThreads(const Store& store)
        : m_store(store)
        , m_token(store.addSaveObserver([this](const SaveNotice&) {
            const std::lock_guard guard(m_lock);
            m_threads.push_back(QThread::currentThread());
        }))
    {}

    ~SaveThreads() { m_store.removeSaveObserver(m_token); }

    SaveThreads(const SaveThreads&) = delete;
    SaveThreads& operator=(const SaveThreads&) = delete;

    /// True when something was saved since the last clear(), and never on the main thread.
    bool savedOnlyOffTheMainThread() const
    {
        const std::lock_guard guard(m_lock);
        const QThread* main = QCoreApplication::instance()->thread();
        return !m_threads.empty() && std::find(m_threads.begin(), m_threads.end(), main) == m_threads.end();
    }

    void clear()
    {
        const std::lock_guard guard(m_lock);
        m_threads.clear();
    }

private:
    const Store& m_store;
    mutable std::mutex m_lock;
    std::vector<QThread*> m_threads;
    int m_token;
};

} // namespace korvane::test
