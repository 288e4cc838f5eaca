/*
 * Paints a tinted, rounded panel behind a selectable label that sits inside a 12 pixel margin.
 * setText() hands the text on to the label, while paintEvent() takes the palette's highlight
 * colour anew at each paint, so no colour is stored here.
 */
#include "views/detail/sections/PromotionalTextBlock.h"

#include "views/detail/DetailText.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kPromotionalPadding = 12;
constexpr double kPromotionalBarWidth = 3;

} // namespace

PromotionalTextBlock::PromotionalTextBlock(QWidget* parent)
    : QWidget(parent)
    , m_label(DetailText::selectable(QString(), Theme::TextStyle::callout, this))
{
    m_label->setObjectName(QStringLiteral("promotionalText"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPromotionalPadding, kPromotionalPadding, kPromotionalPadding, kPromotionalPadding);
    column->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PromotionalTextBlock::setText(const QString& text)
{
    m_label->setText(text);
}

void PromotionalTextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(panel, Theme::withOpacity(accent, 0.10));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, kPromotionalBarWidth, height()), 2, 2);
    // The bar is cut to the panel's outline. Its own corners have a radius of 2 against the
    // panel's 10, so uncut it would stick out at the panel's rounded corners.
    painter.fillPath(bar.intersected(panel), Theme::withOpacity(accent, 0.55));
}

} // namespace korvane
