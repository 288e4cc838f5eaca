#include "components/PriceTagWithPurchases.h"

#include "components/PriceTag.h"
#include "components/PurchaseIndicatorDot.h"

#include <cmath>

namespace korvane {

PriceTagWithPurchases::PriceTagWithPurchases(const ITunesApp& app, int badgeSize, PurchaseDetailsContext context,
                                             QWidget* parent)
    : QWidget(parent)
    , m_badgeSize(badgeSize)
    , m_tag(new PriceTag(app, this))
    , m_dot(new PurchaseIndicatorDot(app, badgeSize, std::move(context), this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    place();
}

int PriceTagWithPurchases::overhang() const
{
    return static_cast<int>(std::lround(0.42 * m_badgeSize));
}

QSize PriceTagWithPurchases::sizeHint() const
{
    return m_tag->sizeHint() + QSize(overhang(), overhang());
}

void PriceTagWithPurchases::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PriceTagWithPurchases::place()
{
    const QSize tag = m_tag->sizeHint();
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    m_tag->setGeometry(QRect(QPoint(leftToRight ? 0 : overhang(), overhang()), tag));
    // The dot's trailing and top edges sit overhang() beyond the tag's corner.
    const int dotX = leftToRight ? tag.width() + overhang() - m_badgeSize : 0;
    m_dot->setGeometry(dotX, 0, m_badgeSize, m_badgeSize);
    m_dot->raise();
}

} // namespace korvane
