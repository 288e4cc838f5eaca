/*
 * Words the failure of one task and sends Try Again back to the state for that task. It does not
 * listen for the state's changes: the owning section has to call follow() when they come.
 */
#include "views/detail/sections/SectionFailureNote.h"

namespace korvane {

SectionFailureNote::SectionFailureNote(AppDetailState& state, DetailTask task, QString what, QWidget* parent)
    : StoreFailureNote(parent)
    , m_state(state)
    , m_task(task)
    , m_what(std::move(what))
{
    setRetryable(true);
    // The section's own content, once it arrives.
    if (parent != nullptr) {
        setKeyboardHeir(*parent);
    }
    connect(this, &StoreFailureNote::retryRequested, &m_state, [this] { m_state.retry(m_task); });
    follow();
}

QString SectionFailureNote::failureText(const QString& what, const QString& reason)
{
    return what + u' ' + reason;
}

void SectionFailureNote::setWhat(QString what)
{
    m_what = std::move(what);
    follow();
}

bool SectionFailureNote::follow()
{
    const std::optional<QString> reason = m_state.failure(m_task);
    if (!reason) {
        clearFailure();
        return false;
    }
    const QString text = failureText(m_what, *reason);
    // The same failure is not shown again, so follow() can be called on every change of the state.
    if (text != this->text()) {
        showFailure(text);
    }
    return true;
}

} // namespace korvane
