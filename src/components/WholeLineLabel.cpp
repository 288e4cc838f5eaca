#include "components/WholeLineLabel.h"

#include "app/ShownText.h"

#include <QStyle>

namespace korvane {

WholeLineLabel::WholeLineLabel(const QString& text, QWidget* parent)
    : QLabel(ShownText::cleaned(text), parent)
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
