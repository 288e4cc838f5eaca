#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

/// The small filled circle before a line of the maintenance legend, in the colour of its verdict, as the
/// detail page's popover and the settings show it.
class MaintenanceLegendDot : public QWidget
{
    Q_OBJECT

public:
    /// `position` orders the verdicts: 0 actively updated, 1 slowing down, 2 stale, 3 likely abandoned.
    MaintenanceLegendDot(int position, QWidget* parent = nullptr);

    /// The colour of the verdict at `position`: four hues told apart at a glance.
    static QColor colour(int position);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position;
};

} // namespace korvane
