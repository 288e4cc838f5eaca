#pragma once

#include <QCoroTask>
#include <chrono>

namespace korvane {

/// The waits of the background loops; replaced in tests so that hours pass at once.
class LoopTimer
{
public:
    virtual ~LoopTimer() = default;

    /// Resumes on the main thread once the duration has passed.
    virtual QCoro::Task<> sleepFor(std::chrono::seconds duration) = 0;
};

/// Waits on the boot-time clock, which keeps counting while the machine sleeps: a deadline that
/// passed during a suspend fires as soon as the machine wakes.
class BootClockTimer final : public LoopTimer
{
public:
    QCoro::Task<> sleepFor(std::chrono::seconds duration) override;
};

} // namespace korvane
