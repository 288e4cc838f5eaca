/*
 * Paints a translucent black rounded face behind whatever is added to its layout row, whose
 * margins and spacing are set at construction.
 */
#include "views/screenshots/CapsuleFrame.h"

#include <QHBoxLayout>
#include <QPainter>

namespace korvane {

CapsuleFrame::CapsuleFrame(double opacity, QMargins insets, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(insets);
    m_row->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(m_opacity)));
    // Half the height turns both ends into semicircles: a frame 36 high gets a radius of 18.
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace korvane
