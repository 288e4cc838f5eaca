/*
 * Derives the colours of tints, fills and text levels from a palette. A tint starts as a fixed hue
 * chosen by whether the window is dark, is then adjusted for contrast, and is what washes and
 * gradients build on. The text and fill levels mostly thin out the window text colour instead. No
 * state is kept here, so callers ask again when the palette changes.
 */
#include "components/ViewTints.h"

#include "components/Contrast.h"
#include "components/Theme.h"

namespace korvane::ViewTints {

namespace {

// Scales the alpha the colour already has: the secondary text at 0.62, washed at 0.15, ends at
// 0.093.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// Blends each channel in a straight line, from a at share 0 to b at share 1. The result is opaque,
// whatever the alpha of the two.
QColor mixed(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - share) + b.redF() * share),
                            static_cast<float>(a.greenF() * (1 - share) + b.greenF() * share),
                            static_cast<float>(a.blueF() * (1 - share) + b.blueF() * share));
}

// The tint as it is named, before it is shaded for text on the palette.
QColor namedShade(Tint tint, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (tint) {
    case Tint::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case Tint::green:
        return dark ? QColor(48, 209, 88) : QColor(40, 167, 69);
    case Tint::orange:
        return dark ? QColor(255, 159, 10) : QColor(230, 126, 0);
    case Tint::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case Tint::teal:
        return dark ? QColor(64, 200, 224) : QColor(0, 150, 170);
    case Tint::indigo:
        return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case Tint::pink:
        return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case Tint::yellow:
        // A deeper amber on light windows, so yellow text stays readable.
        return dark ? QColor(255, 214, 10) : QColor(184, 134, 0);
    case Tint::red:
        return dark ? QColor(255, 69, 58) : QColor(215, 0, 21);
    case Tint::secondary:
        return secondaryText(palette);
    // Leaves the switch for the window text colour below, which also answers a value outside the
    // enum.
    case Tint::primary:
        break;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

bool isDark(const QPalette& palette)
{
    // HSL lightness, the mean of the strongest and weakest channel; exactly 0.5 counts as light. A
    // window of (40, 40, 40) has about 0.16 and is dark.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor color(Tint tint, const QPalette& palette)
{
    // Both text levels return before the contrast steps, so they keep the palette's colour and the
    // secondary level its transparency.
    if (tint == Tint::secondary) {
        return secondaryText(palette);
    }
    if (tint == Tint::primary) {
        return palette.color(QPalette::WindowText);
    }
    // Text in a tint reads on the raised cards too, which are a shade off the window.
    return Theme::readable(Theme::readableTint(namedShade(tint, palette), palette), raisedBackground(palette));
}

QColor wash(Tint tint, const QPalette& palette, double opacity)
{
    return withAlpha(color(tint, palette), opacity);
}

QLinearGradient gradient(Tint tint, const QPalette& palette, const QRectF& rect)
{
    // Both ends deep enough for the white text.
    const QColor base = Theme::faceUnder(color(tint, palette), Qt::white);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    // Lightening the top end costs contrast with white, so it is checked again: a channel of 100
    // becomes 100 * 0.88 + 255 * 0.12, about 119, before that step.
    fill.setColorAt(0, Theme::faceUnder(mixed(base, Qt::white, 0.12), Qt::white));
    fill.setColorAt(1, base);
    return fill;
}

QColor secondaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.62);
}

QColor tertiaryText(const QPalette& palette)
{
    return Theme::tertiary(palette);
}

QColor quaternaryFill(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.12);
}

QColor raisedBackground(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    // Dark windows are lightened and light ones darkened: a white window's channels go from 255 to
    // 255 * 0.965, about 246.
    return isDark(palette) ? mixed(window, Qt::white, 0.06) : mixed(window, Qt::black, 0.035);
}

} // namespace korvane::ViewTints
