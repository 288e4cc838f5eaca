#include "components/ElidedLabel.h"

#include "app/ShownText.h"
#include "components/ItemPainting.h"
#include "components/ToolTipText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace korvane {

namespace {

// The fewest characters the label keeps when squeezed, "…" included.
constexpr int kShortestCharacters = 6;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int shortest = fontMetrics().averageCharWidth() * kShortestCharacters + margins.left() + margins.right();
    return {std::min(whole.width(), shortest), whole.height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(ItemPainting::shownStart(ShownText::cleaned(text()), contentsRect().width()),
                                    Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* event)
{
    // A help text set by the owner wins; otherwise a cut text shows whole in the help.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text()) {
            QToolTip::showText(help->globalPos(), toolTipText(text()), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

} // namespace korvane
