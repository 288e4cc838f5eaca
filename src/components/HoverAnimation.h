#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace korvane {

/// How far each item of a list is into its hover look, from 0 (at rest) to 1 (pointer over it): the
/// hovered item moves towards 1 and the others back to 0, each over a fifth of a second with an
/// easing that settles without overshoot. Main thread.
class HoverAnimation : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDurationSeconds = 0.2;

    explicit HoverAnimation(QObject* parent = nullptr);

    /// The item under the pointer, or none.
    void setHovered(std::optional<std::int64_t> id);

    std::optional<std::int64_t> hovered() const { return m_hovered; }

    /// Follows the pointer over a list's viewport: the item `idAt` names under the pointer is hovered,
    /// none once the pointer leaves. Other events change nothing.
    void followPointer(const QEvent& event, const std::function<std::optional<std::int64_t>(const QPoint&)>& idAt);

    /// The eased progress of the item.
    double progress(std::int64_t id) const;

signals:
    void changed(qint64 id);

private:
    void step();

    std::optional<std::int64_t> m_hovered;
    /// Linear time progress per item still moving or hovered.
    std::unordered_map<std::int64_t, double> m_linear;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace korvane
