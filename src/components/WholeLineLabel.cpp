#include "components/WholeLineLabel.h"

#include "app/ShownText.h"
#include "components/ItemPainting.h"

#include <QStyle>

namespace korvane {

namespace {

// A label shows a text as far as a few lines of the widest screen hold: a longer one, which only the
// store sends, is cut before it is laid out, as a list cuts it, rather than shaped whole on every resize.
constexpr double kWidestLine = 3840;
constexpr int kMostLines = 4;

} // namespace

WholeLineLabel::WholeLineLabel(const QString& text, QWidget* parent)
    : QLabel(ItemPainting::shownStart(ShownText::cleaned(text), kWidestLine, kMostLines), parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QSize WholeLineLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // One pixel more than the advance, which rounds down: a line exactly as wide would wrap its last word.
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 1 + 2 * margin() + margins.left() + margins.right();
    return {oneLine, heightForWidth(oneLine)};
}

} // namespace korvane
