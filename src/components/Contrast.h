#pragma once

#include <QColor>
#include <QPalette>

namespace korvane::Theme {

// Contrast, as the accessibility guidelines measure it: text needs 4.5:1 against its ground, the
// edge of a control and the look of a chosen item 3:1 against what surrounds them.
constexpr double kTextContrast = 4.5;
constexpr double kControlContrast = 3.0;

/// `color` laid over the opaque `ground` (a translucent colour is seen mixed with what is behind it).
QColor composed(const QColor& color, const QColor& ground);

/// The contrast ratio, 1 to 21, of `color` (laid over `ground` first) against `ground`.
double contrast(const QColor& color, const QColor& ground);

/// `color`, moved toward black or white, whichever stands out more from `ground`, just far enough to
/// reach `minimum` against it; unchanged when it already does.
QColor readable(const QColor& color, const QColor& ground, double minimum = kTextContrast);

/// Black or white, whichever stands out more from `ground`: the mark drawn on a filled symbol, as the
/// text on the selection.
QColor extremeAgainst(const QColor& ground);

/// `color`, moved further from `ground` (toward black or white, whichever stands out more from it)
/// just far enough to stand `minimum` apart from `other` too: one mark among its siblings, told from
/// them by its lightness as well as its hue.
QColor apartFrom(const QColor& color, const QColor& other, const QColor& ground, double minimum = kControlContrast);

/// The strongest wash of a tint that tinted text is laid on (badges, banners): the tint at this opacity.
constexpr double kStrongestTextWash = 0.2;

/// The shade of a tint that text in it takes on this palette: darker on a light palette, lighter on a
/// dark one, just far enough to read on each ground the views draw tinted text on (the window, a
/// field, a card, and the tint's own wash up to kStrongestTextWash over the window and over a card).
QColor readableTint(const QColor& shade, const QPalette& palette);

/// `fill` moved away from `ink` just far enough for `ink` to read on it: the face of a badge whose
/// text is `ink` (white on a filled capsule).
QColor faceUnder(const QColor& fill, const QColor& ink);

/// The edge of a control on this palette: a check box, a field, a segment, against the window, the
/// field's base and the button face alike.
QColor controlEdge(const QPalette& palette);

/// The desktop's palette as the views use it: the text roles that fall short of their ground (disabled
/// text, placeholders, links, the text on the selection colour) are moved until they reach 4.5:1, and
/// the selection colour until it stands 3:1 apart from the window and the button face. Roles that
/// already reach them keep the desktop's colours.
QPalette completedPalette(const QPalette& desktop);

} // namespace korvane::Theme
