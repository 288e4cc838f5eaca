#pragma once

#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

namespace korvane {

struct ITunesApp;

/// What list items paint around an app, in the painted form that item delegates use: the
/// editors'-choice corner, card faces, rounded fills, elided text and section headers.
namespace ItemPainting {

/// The compact editors'-choice mark (a rosette on an indigo circle, ringed in the window colour);
/// nothing for an app without an editorial badge.
bool hasEditorsChoice(const ITunesApp& app);
QString editorsChoiceToolTip(const ITunesApp& app);
/// The mark's diameter.
double editorsChoiceSide();
/// Draws it centred on the given point.
void paintEditorsChoiceCorner(QPainter& painter, QPointF center, const QPalette& palette);

/// The face of a card or showcase row: a rounded rectangle in the secondary background, its border
/// at `borderOpacity` of the separator colour, and while `shadowOpacity` is above 0 a soft shadow
/// 4 points below it.
void paintCardFrame(QPainter& painter, const QRectF& rect, double radius, double borderOpacity, double shadowOpacity,
                    const QPalette& palette);

/// Fills a rounded rectangle in one colour, antialiased: panels, placeholders and highlights.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

/// The least room a row leaves an app's name beside the parts that always show whole (prices, badges,
/// ratings): a few letters and the ellipsis.
inline constexpr double kLeastNameRoom = 48;

/// The palette a row paints in. The view gives a row that is no item (a heading, a note: a row
/// without flags) the disabled colours, which grey its text below a readable contrast; such a row
/// reads as the list's own text, in the active or inactive colours as the window is.
QPalette rowPalette(const QStyleOptionViewItem& option);

/// Text elided to the width, as one line.
QString elided(const QString& text, const QFont& font, double width);

/// The text as far as `lines` lines of the width can show it: a longer one is cut there and ends in "…"
/// (no character is narrower than half a point), so that a text far longer than its place is laid out and
/// elided only as far as it shows, and still reads as cut.
QString shownStart(const QString& text, double width, int lines = 1);

/// The start of a text up to its first `most` drawn characters (a letter with the marks and joiners on
/// it counts once, and keeps at most a few dozen of them), without the characters drawn as nothing (a
/// zero-width space, word joiner, byte-order mark, soft hyphen, direction mark) that could pad a name
/// out of its place; `cut` when something drawn is left out after it.
struct DrawnStart
{
    QString text;
    bool cut = false;
};

DrawnStart drawnStart(const QString& text, qsizetype most);

/// A list's section header on one line: the title, semibold in its colour, then the count in the
/// caption style, both left-aligned and centred vertically in `line`.
void paintSectionHeader(QPainter& painter, const QRectF& line, const QString& title, int count,
                        const QColor& titleColor, const QPalette& palette);

} // namespace ItemPainting

} // namespace korvane
