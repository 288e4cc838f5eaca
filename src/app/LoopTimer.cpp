#include "app/LoopTimer.h"

#include <QCoroTimer>
#include <QSocketNotifier>
#include <coroutine>
#include <sys/timerfd.h>
#include <unistd.h>

namespace korvane {

namespace {

// Resumes after the notifier has fired and its signal has returned, so the coroutine may then
// destroy the notifier safely.
struct Activation
{
    QSocketNotifier* notifier;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            notifier, &QSocketNotifier::activated, notifier, [handle] { handle.resume(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }

    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> BootClockTimer::sleepFor(std::chrono::seconds duration)
{
    if (duration.count() <= 0) {
        co_return;
    }
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0) {
        // Without the boot-time clock, the monotonic one is the next best.
        co_await QCoro::sleepFor(duration);
        co_return;
    }
    itimerspec wakeUp{};
    wakeUp.it_value.tv_sec = static_cast<time_t>(duration.count());
    ::timerfd_settime(fd, 0, &wakeUp, nullptr);
    {
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        co_await Activation{&notifier};
    }
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto bytes = ::read(fd, &expirations, sizeof expirations);
    ::close(fd);
}

} // namespace korvane
