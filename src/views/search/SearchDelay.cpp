/*
 * Builds the pause before a search as a coroutine waiting on a single-shot timer, and holds the
 * rules that trim a query and judge its length. The timer is a child of the lifetime object, so
 * the wait ends with a timeout or with that object's destruction, whichever comes first.
 */
#include "views/search/SearchDelay.h"

#include "app/Handoff.h"
#include "models/TextMetrics.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <coroutine>

namespace korvane {

namespace {

// Resumes when the timer fires, or when the timer is destroyed first (with its parent), then only
// to unwind.
struct TimerWake
{
    QTimer* timer;
    QMetaObject::Connection onGone{};
    bool gone = false;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(timer, &QTimer::timeout, timer, [waiting] { waiting.resume(); });
        onGone = QObject::connect(timer, &QObject::destroyed, [this, waiting] {
            gone = true;
            waiting.resume();
        });
    }

    void await_resume()
    {
        if (gone) {
            throw OwnerGone{};
        }
        // Without this, deleting the timer afterwards would resume a coroutine that has already
        // moved on.
        QObject::disconnect(onGone);
    }
};

} // namespace

SearchDelay timerDelay(QObject* lifetime)
{
    QPointer<QObject> parent(lifetime != nullptr ? lifetime : QCoreApplication::instance());
    return [parent](std::chrono::milliseconds duration) -> QCoro::Task<> {
        // The parent may have ended between making the delay and calling it.
        if (!parent) {
            throw OwnerGone{};
        }
        auto* timer = new QTimer(parent);
        timer->setSingleShot(true);
        timer->start(duration);
        TimerWake wake{timer};
        co_await wake;
        // Resumed from the timer's own signal: it is deleted once that has returned.
        timer->deleteLater();
    };
}

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

std::string searchTerm(const std::string& query)
{
    const QString text = QString::fromStdString(query);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin])) {
        ++begin;
    }
    // Stopping at begin leaves an empty term when the query is all blanks.
    while (end > begin && isHorizontalSpace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin).toStdString();
}

bool isShortTerm(const std::string& term)
{
    // Counts graphemes, not bytes: one accented letter stored in two bytes is still short.
    return graphemeCount(term) < 2;
}

} // namespace korvane
