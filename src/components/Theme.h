#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace korvane::Theme {

// Colours are derived from the palette in use, so every view follows the desktop's light or dark
// scheme. The hierarchical levels are the text colour at falling strengths, as labels and fills use them.

/// True when the palette's window is darker than its text.
bool isDark(const QPalette& palette);

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
/// Supporting text of least weight (dates, counts, "None") and quiet symbols: fainter than the
/// secondary level, yet its text reads 4.5:1 on the window, a field and a card.
QColor tertiary(const QPalette& palette);
/// The faintest level: a fill behind placeholders and previews.
QColor quaternary(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor windowBackground(const QPalette& palette);
/// A level above the window background: the face of cards and showcase rows.
QColor secondaryBackground(const QPalette& palette);
/// A faint wash of the text colour: the face of a card inside a card.
QColor tertiaryBackground(const QPalette& palette);

// The semantic hues, lightened on dark palettes so that they keep their contrast.
QColor orange(const QPalette& palette);
QColor yellow(const QPalette& palette);
QColor green(const QPalette& palette);
QColor red(const QPalette& palette);
QColor blue(const QPalette& palette);
QColor teal(const QPalette& palette);
QColor purple(const QPalette& palette);
QColor indigo(const QPalette& palette);
/// Orange and yellow as rating stars and their bars are drawn: marks keep the hue, where text in it
/// takes a deeper shade to read; the stars' orange is as deep as a mark needs to stand 3:1 out of
/// the window and a card.
QColor starOrange(const QPalette& palette);
QColor starYellow(const QPalette& palette);

/// The colour with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

/// The text sizes of the views, relative to the application font so that they follow its size.
enum class TextStyle
{
    caption2,
    caption,
    callout,
    subheadline,
    body,
    title3,
};

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);

/// A font at a fixed point size, for symbols and badges that are drawn at an exact size.
QFont fixedFont(double pointSize, QFont::Weight weight = QFont::Normal);

} // namespace korvane::Theme
