#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

namespace korvane {

/// The named tints of badges, tags and charts, and the text levels below the palette's text colour.
/// Tints are fixed hues that keep their contrast on light and dark windows; the levels are derived from
/// the palette so that they follow the desktop's theme.
namespace ViewTints {

enum class Tint
{
    blue,
    green,
    orange,
    purple,
    teal,
    indigo,
    pink,
    yellow,
    red,
    secondary,
    /// The text colour itself, for a label on a neutral capsule.
    primary,
};

/// The tint's colour on this palette (secondary is the secondary text level, primary the text colour).
QColor color(Tint tint, const QPalette& palette);

/// The tint at the given opacity, for the fill behind tinted text.
QColor wash(Tint tint, const QPalette& palette, double opacity);

/// A subtle top-to-bottom gradient of the tint over the rectangle, for white text on a filled shape.
QLinearGradient gradient(Tint tint, const QPalette& palette, const QRectF& rect);

/// Text levels: secondary for supporting text, tertiary for hints (the faintest that still reads 4.5:1),
/// quaternary for placeholder fills.
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
QColor quaternaryFill(const QPalette& palette);

/// The background of a card that stands slightly out of the window.
QColor raisedBackground(const QPalette& palette);

/// True when the palette's window is dark.
bool isDark(const QPalette& palette);

} // namespace ViewTints

} // namespace korvane
