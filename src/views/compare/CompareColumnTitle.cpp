/*
 * A button that draws nothing but its wrapped, centred text and, when due, a focus ring. Measuring
 * and painting use the same text flags and the same margin, which keeps the last line from being
 * cut off.
 */
#include "views/compare/CompareColumnTitle.h"

#include "components/FocusRing.h"
#include "components/KeyboardFocusMark.h"

#include <QPainter>
#include <algorithm>

namespace korvane {

namespace {

// Room for the keyboard's ring round the name.
constexpr int kRingRoom = 3;
// Shared by heightForWidth and paintEvent; with different flags the lines would break at other
// places than were measured.
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

CompareColumnTitle::CompareColumnTitle(const QString& name, const QFont& font, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(name);
    // Read as written: a name's "&" is no mnemonic.
    setAccessibleName(name);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Open %1").arg(name));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CompareColumnTitle::heightForWidth(int width) const
{
    // A width of 100 leaves 94 for the text. The lower bound of 1 keeps the rectangle valid in a
    // very narrow column, and the huge height lets the wrapped lines run as far as they need.
    const QRect room(0, 0, std::max(1, width - 2 * kRingRoom), 1 << 20);
    return fontMetrics().boundingRect(room, kTextFlags, text()).height() + 2 * kRingRoom;
}

QSize CompareColumnTitle::sizeHint() const
{
    // The preferred width holds the name on one line; a narrower column gets its height from
    // heightForWidth.
    const int width = fontMetrics().horizontalAdvance(text()) + 2 * kRingRoom;
    return {width, heightForWidth(width)};
}

void CompareColumnTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(kRingRoom, kRingRoom, -kRingRoom, -kRingRoom), kTextFlags, text());
    if (KeyboardFocusMark::isShownOn(*this)) {
        // The half-pixel inset puts a one-pixel line on whole pixels, inside the widget's edge.
        paintKeyboardRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palette(),
                          palette().color(QPalette::Window));
    }
}

} // namespace korvane
