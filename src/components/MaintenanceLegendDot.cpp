#include "components/MaintenanceLegendDot.h"

#include "components/Contrast.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr int kLegendDotSide = 6;

} // namespace

MaintenanceLegendDot::MaintenanceLegendDot(int position, QWidget* parent)
    : QWidget(parent)
    , m_position(std::clamp(position, 0, 3))
{
    setFixedSize(kLegendDotSide, kLegendDotSide);
}

QColor MaintenanceLegendDot::colour(int position)
{
    static const std::array<QColor, 4> colours{QColor(0x34, 0xc7, 0x59), QColor(0xff, 0xcc, 0x00),
                                               QColor(0xff, 0x95, 0x00), QColor(0xff, 0x3b, 0x30)};
    return colours[static_cast<std::size_t>(std::clamp(position, 0, 3))];
}

QSize MaintenanceLegendDot::sizeHint() const
{
    return {kLegendDotSide, kLegendDotSide};
}

void MaintenanceLegendDot::paintEvent(QPaintEvent*)
{
    // The fill keeps its clear hue; its edge is a shade of it that stands 3:1 out of the window, where
    // the hue itself is too light to (yellow and orange on a light window).
    const QColor fill = colour(m_position);
    const QColor edge = Theme::readable(fill, palette().color(QPalette::Window), Theme::kControlContrast);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace korvane
