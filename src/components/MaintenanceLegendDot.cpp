#include "components/MaintenanceLegendDot.h"

#include "components/AccessibleParts.h"
#include "components/Contrast.h"
#include "components/Theme.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr int kLegendDotSide = 10;

// The edge's width in device pixels: the narrowest ring round a circle that still covers pixels whole
// on each side, so that somewhere the edge shows its own colour rather than one mixed by smoothing
// with the ground outside and the fill inside.
constexpr qreal kEdgeDevicePixels = 2;

} // namespace

MaintenanceLegendDot::MaintenanceLegendDot(int position, QWidget* parent)
    : QWidget(parent)
    , m_position(std::clamp(position, 0, 3))
{
    setFixedSize(kLegendDotSide, kLegendDotSide);
    // The colour keys the text beside it, which says the same.
    AccessibleParts::markDecorative(*this);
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
    // The fill keeps its clear hue; its edge is a shade of it that stands 3:1 out of the ground, where
    // the hue itself is too light to (green, yellow and orange on a light window). The ground is the
    // window, or a pane that the desktop style draws a shade off it, as Settings' tabs are: no further
    // off than the faint wash of the text colour that cards inside cards take.
    const QColor fill = colour(m_position);
    const QColor window = palette().color(QPalette::Window);
    QColor edge = fill;
    for (const QColor& ground : {window, Theme::composed(Theme::tertiaryBackground(palette()), window)}) {
        edge = Theme::readable(edge, ground, Theme::kControlContrast);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole(rect());
    painter.setBrush(edge);
    painter.drawEllipse(whole);
    const qreal inset = kEdgeDevicePixels / devicePixelRatioF();
    painter.setBrush(fill);
    painter.drawEllipse(whole.adjusted(inset, inset, -inset, -inset));
}

} // namespace korvane
