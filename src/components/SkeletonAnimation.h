#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace korvane {

/// The one timer that sweeps the light band across every loading placeholder on screen. It runs only
/// while some placeholder is shown; each placeholder keeps its own start, so its band begins at the left
/// edge when it appears.
class SkeletonAnimation : public QObject
{
    Q_OBJECT

public:
    /// One sweep, from phase -1 (band wholly left of a block) to 1.6 (wholly right of it).
    static constexpr int kPeriodMs = 1400;
    static constexpr double kStartPhase = -1;
    static constexpr double kEndPhase = 1.6;
    static constexpr int kFrameMs = 33;

    static SkeletonAnimation& shared();

    /// The band's position after this long on screen, in block widths.
    static double phaseAt(qint64 elapsedMs);

    /// Repaints the widget on every frame until it is detached or destroyed.
    void attach(QWidget* widget);
    void detach(QWidget* widget);

    int attachedCount() const;

    bool isRunning() const { return m_timer.isActive(); }

private:
    SkeletonAnimation();
    void tick();

    QTimer m_timer;
    std::vector<QPointer<QWidget>> m_widgets;
};

} // namespace korvane
