/*
 * Repaints a list of widgets from one shared timer. Attaching starts the timer if it is idle;
 * detaching, or a tick that finds every widget destroyed, stops it once the list is empty.
 */
#include "components/SkeletonAnimation.h"

#include <algorithm>

namespace korvane {

SkeletonAnimation& SkeletonAnimation::shared()
{
    static SkeletonAnimation* animation = new SkeletonAnimation();
    return *animation;
}

SkeletonAnimation::SkeletonAnimation()
{
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &SkeletonAnimation::tick);
}

double SkeletonAnimation::phaseAt(qint64 elapsedMs)
{
    // The second modulo keeps a negative time in range: -100 becomes 1300. At 1750 ms, `within` is
    // 350, a quarter of the period, so the phase is -1 + 2.6 * 0.25 = -0.35.
    const qint64 within = ((elapsedMs % kPeriodMs) + kPeriodMs) % kPeriodMs;
    return kStartPhase + (kEndPhase - kStartPhase) * static_cast<double>(within) / kPeriodMs;
}

void SkeletonAnimation::attach(QWidget* widget)
{
    if (std::find(m_widgets.begin(), m_widgets.end(), widget) == m_widgets.end()) {
        m_widgets.emplace_back(widget);
    }
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void SkeletonAnimation::detach(QWidget* widget)
{
    std::erase_if(m_widgets, [widget](const QPointer<QWidget>& attached) { return !attached || attached == widget; });
    if (m_widgets.empty()) {
        m_timer.stop();
    }
}

int SkeletonAnimation::attachedCount() const
{
    return static_cast<int>(std::count_if(m_widgets.begin(), m_widgets.end(),
                                          [](const QPointer<QWidget>& attached) { return !attached.isNull(); }));
}

void SkeletonAnimation::tick()
{
    // Destroyed widgets leave null pointers behind, which must go before the loop below
    // dereferences each entry.
    std::erase_if(m_widgets, [](const QPointer<QWidget>& attached) { return attached.isNull(); });
    if (m_widgets.empty()) {
        m_timer.stop();
        return;
    }
    for (const auto& widget : m_widgets) {
        widget->update();
    }
}

} // namespace korvane
