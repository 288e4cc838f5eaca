/*
 * Lays out a notice row of icon, wrapping text and link-style button over a background the widget
 * paints itself. The constructor builds the children once. Afterwards setText changes just the
 * label, and a click on the button is passed on as backClicked, leaving the owner to act on it.
 */
#include "views/deals/BorrowedBanner.h"

#include "components/IconTable.h"
#include "components/LinkButton.h"
#include "components/SecondaryTextLevel.h"
#include "components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

BorrowedBanner::BorrowedBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("borrowedBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* globe = new QLabel(this);
    globe->setPixmap(iconForSymbol("globe").pixmap(16, 16, QIcon::Disabled));
    row->addWidget(globe);
    m_text = new QLabel(this);
    // Keeps Qt from reading markup into the text it is given.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(Theme::font(Theme::TextStyle::callout));
    SecondaryTextLevel::apply(*m_text);
    // The stretch factor gives the text the spare width, which pushes the button to the trailing
    // edge.
    row->addWidget(m_text, 1);
    m_back = new LinkButton(tr("Back"), this);
    m_back->setObjectName(QStringLiteral("backToCurrentStorefront"));
    connect(m_back, &QPushButton::clicked, this, &BorrowedBanner::backClicked);
    row->addWidget(m_back);
}

void BorrowedBanner::setText(const QString& text)
{
    m_text->setText(text);
}

void BorrowedBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, Theme::secondaryBackground(palette()));
}

} // namespace korvane
