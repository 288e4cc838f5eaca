/*
 * Draws a column of placeholder cards that is tied to a shared animation while the widget is
 * shown. Showing restarts the clock and attaches the widget, hiding detaches it, and each paint
 * turns the elapsed time into one phase for the whole column, which keeps the cards in step.
 */
#include "components/ReviewsSkeleton.h"

#include "components/SkeletonAnimation.h"
#include "components/SkeletonCells.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace korvane {

ReviewsSkeleton::ReviewsSkeleton(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(std::max(0, count))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ReviewsSkeleton::heightForWidth(int) const
{
    if (m_count == 0) {
        return 0;
    }
    // There is one gap fewer than cards: three cards take 3 * kHeight + 20. With no cards this
    // would give -10, hence the early return.
    return static_cast<int>(std::ceil(m_count * SkeletonReviewCard::kHeight + (m_count - 1) * kSpacing));
}

QSize ReviewsSkeleton::sizeHint() const
{
    return {400, heightForWidth(400)};
}

void ReviewsSkeleton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shownFor.start();
    SkeletonAnimation::shared().attach(this);
}

void ReviewsSkeleton::hideEvent(QHideEvent* event)
{
    SkeletonAnimation::shared().detach(this);
    QWidget::hideEvent(event);
}

void ReviewsSkeleton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The clock is invalid until the first show event; 0 stands in for it until then.
    const double phase = SkeletonAnimation::phaseAt(m_shownFor.isValid() ? m_shownFor.elapsed() : 0);
    for (int index = 0; index < m_count; ++index) {
        const QRectF card(0, index * (SkeletonReviewCard::kHeight + kSpacing), width(), SkeletonReviewCard::kHeight);
        if (card.intersects(event->rect())) {
            SkeletonReviewCard::paint(painter, card, phase, palette());
        }
    }
}

} // namespace korvane
