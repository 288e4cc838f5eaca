#include "app/LoopTimer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace korvane {

namespace {

// Resumes once the source's signal has fired and returned, so the coroutine may then destroy the
// source safely; cancel() may resume it earlier through the list of waiting handles.
template <typename Source, typename Signal>
struct Wake
{
    Source* source;
    Signal signal;
    std::vector<std::coroutine_handle<>>& waiting;
    std::coroutine_handle<> handle;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> suspended)
    {
        handle = suspended;
        waiting.push_back(suspended);
        QObject::connect(
            source, signal, source, [suspended] { suspended.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }

    void await_resume() const noexcept {}
};

} // namespace

BootClockTimer::~BootClockTimer()
{
    cancel();
}

void BootClockTimer::cancel()
{
    m_cancelled = true;
    // A resumed wait removes itself from the list, so the list is taken first.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto handle : waiting) {
        handle.resume();
    }
}

QCoro::Task<bool> BootClockTimer::sleepFor(std::chrono::seconds duration)
{
    if (m_cancelled) {
        co_return false;
    }
    if (duration.count() <= 0) {
        co_return true;
    }
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0) {
        // Without the boot-time clock, the monotonic one is the next best (a timer counts in int milliseconds).
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(
            std::min<std::chrono::milliseconds>(duration, std::chrono::milliseconds(std::numeric_limits<int>::max())));
        Wake wake{&timer, &QTimer::timeout, m_waiting, {}};
        co_await wake;
        std::erase(m_waiting, wake.handle);
        co_return !m_cancelled;
    }
    itimerspec wakeUp{};
    wakeUp.it_value.tv_sec = static_cast<time_t>(duration.count());
    ::timerfd_settime(fd, 0, &wakeUp, nullptr);
    {
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        Wake wake{&notifier, &QSocketNotifier::activated, m_waiting, {}};
        co_await wake;
        std::erase(m_waiting, wake.handle);
    }
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto bytes = ::read(fd, &expirations, sizeof expirations);
    ::close(fd);
    co_return !m_cancelled;
}

} // namespace korvane
