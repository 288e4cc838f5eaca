#include "views/detail/loaders/DetailTaskRunner.h"

namespace korvane {

namespace {

std::size_t indexOf(DetailTask task)
{
    return static_cast<std::size_t>(task);
}

} // namespace

DetailTaskRunner::DetailTaskRunner(AppDetailState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&state, &AppDetailState::changed, this, [this] {
        if (m_running) {
            startChanged();
        }
    });
    connect(&state, &AppDetailState::retryRequested, this, &DetailTaskRunner::retry);
}

void DetailTaskRunner::setLoader(DetailTask task, Loader loader)
{
    m_loaders[indexOf(task)] = std::move(loader);
}

void DetailTaskRunner::start()
{
    m_running = true;
    startChanged();
}

void DetailTaskRunner::stop()
{
    m_running = false;
    for (DetailTask task : kAllDetailTasks) {
        m_tasks[indexOf(task)].cancel();
        m_state.setLoading(task, false);
    }
}

void DetailTaskRunner::retry(DetailTask task)
{
    if (!m_running) {
        return;
    }
    // The failure goes as the request leaves: the section waits for the answer, not for the old words.
    m_tasks[indexOf(task)].cancel();
    m_state.setFailure(task, std::nullopt);
    run(task);
}

QString DetailTaskRunner::startedKey(DetailTask task) const
{
    return m_tasks[indexOf(task)].key();
}

// Starts each task whose key is not the one it runs for; the others go on undisturbed.
void DetailTaskRunner::startChanged()
{
    for (DetailTask task : kAllDetailTasks) {
        run(task);
    }
}

void DetailTaskRunner::run(DetailTask task)
{
    const Loader& loader = m_loaders[indexOf(task)];
    if (!loader) {
        return;
    }
    // Marked before it starts: a loader may hand back its result before run() returns.
    const bool wasLoading = m_state.isLoading(task);
    m_state.setLoading(task, true);
    const bool started = m_tasks[indexOf(task)].run(
        m_state.taskKey(task), [loader](CancelToken cancel) { return loader(std::move(cancel)); },
        [state = &m_state, task](const Change& change) {
            // Before the change: one that starts the task anew for another key marks it again.
            state->setLoading(task, false);
            if (change) {
                change();
            }
        });
    if (!started) {
        m_state.setLoading(task, wasLoading);
    }
}

} // namespace korvane
