/*
 * Keeps a linear progress per item and moves it on a timer that runs only while something changes.
 * Pointer events set the hovered item, which starts the timer; each tick shifts the stored values
 * and announces those that changed, and listeners then read the eased value.
 */
#include "components/HoverAnimation.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace korvane {

HoverAnimation::HoverAnimation(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &HoverAnimation::step);
}

void HoverAnimation::setHovered(std::optional<std::int64_t> id)
{
    if (id == m_hovered) {
        return;
    }
    m_hovered = id;
    if (id) {
        // An item still fading out keeps its progress, so it turns back from there instead of
        // jumping to 0.
        m_linear.try_emplace(*id, 0.0);
    }
    // A running clock is left alone, or the time since the last tick would be lost.
    if (!m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    }
}

void HoverAnimation::followPointer(const QEvent& event,
                                   const std::function<std::optional<std::int64_t>(const QPoint&)>& idAt)
{
    switch (event.type()) {
    case QEvent::HoverMove:
        setHovered(idAt(static_cast<const QHoverEvent&>(event).position().toPoint()));
        break;
    case QEvent::MouseMove:
        setHovered(idAt(static_cast<const QMouseEvent&>(event).position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHovered(std::nullopt);
        break;
    default:
        break;
    }
}

double HoverAnimation::progress(std::int64_t id) const
{
    const auto found = m_linear.find(id);
    if (found == m_linear.end()) {
        return 0;
    }
    // A critically damped approach: fast at first, settling without overshoot.
    const double t = found->second;
    // Halfway through, t = 0.5 gives 1 - 0.125 = 0.875.
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

void HoverAnimation::step()
{
    // Uses measured time, so late ticks do not stretch the animation: 16 ms is 0.016 / 0.2 = 0.08
    // of the way.
    const double delta = static_cast<double>(m_clock.restart()) / 1000.0 / kDurationSeconds;
    bool moving = false;
    for (auto it = m_linear.begin(); it != m_linear.end();) {
        const bool target = m_hovered && *m_hovered == it->first;
        const double before = it->second;
        it->second = std::clamp(before + (target ? delta : -delta), 0.0, 1.0);
        if (it->second != before) {
            emit changed(it->first);
        }
        // An item back at rest is dropped, and progress() reports 0 for it as for any unknown
        // item.
        if (!target && it->second <= 0) {
            it = m_linear.erase(it);
            continue;
        }
        moving = moving || (target ? it->second < 1 : it->second > 0);
        ++it;
    }
    if (!moving) {
        m_timer.stop();
    }
}

} // namespace korvane
