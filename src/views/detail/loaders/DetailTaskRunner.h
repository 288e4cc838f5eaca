#pragma once

#include "app/KeyedTask.h"
#include "views/detail/AppDetailState.h"

#include <QObject>
#include <array>
#include <functional>

namespace korvane {

/// Runs the detail page's loading tasks: each starts when the page comes on screen, is cancelled
/// when it leaves, and starts again whenever its key changes. A loader hands back what it found as
/// a change to apply, which is dropped when its key is no longer current. Main thread.
class DetailTaskRunner : public QObject
{
    Q_OBJECT

public:
    /// What a loader found, applied on the main thread while its key is still current.
    using Change = std::function<void()>;
    /// A loader: its work for the current key; it must stop early when `cancel` is set.
    using Loader = std::function<QCoro::Task<Change>(CancelToken cancel)>;

    explicit DetailTaskRunner(AppDetailState& state, QObject* parent = nullptr);

    /// Gives a task its loader; a task without one does nothing.
    void setLoader(DetailTask task, Loader loader);

    /// The page came on screen: every task starts.
    void start();

    /// The page left the screen: every task is cancelled, whatever it had applied stays.
    void stop();

    bool isRunning() const { return m_running; }

    /// Starts a task anew for its current key, as Try Again asks after a failure; only while running.
    void retry(DetailTask task);

    /// The key a task was last started for; empty before it started.
    QString startedKey(DetailTask task) const;

private:
    void startChanged();
    void run(DetailTask task);

    AppDetailState& m_state;
    std::array<Loader, kAllDetailTasks.size()> m_loaders;
    std::array<KeyedTask, kAllDetailTasks.size()> m_tasks;
    bool m_running = false;
};

} // namespace korvane
