#include "components/Theme.h"

#include "components/Contrast.h"

#include <QApplication>
#include <array>
#include <map>

namespace korvane::Theme {

namespace {

QColor textWithAlpha(const QPalette& palette, double alpha)
{
    return withOpacity(palette.color(QPalette::WindowText), alpha);
}

const QColor kOrangeLight(0xf0, 0x8a, 0x00);
const QColor kOrangeDark(0xff, 0xa5, 0x2e);
// Stars are marks, drawn small: on a light palette the orange itself stands only 2.5:1 out of a
// card, so they take a deeper orange that stands 3:1 out of the window and a card alike.
const QColor kStarOrangeLight(0xc8, 0x64, 0x00);
const QColor kYellowLight(0xc9, 0x9a, 0x00);
const QColor kYellowDark(0xff, 0xd6, 0x0a);

// The light or the dark variant of one hue.
QColor namedHue(const QPalette& palette, const QColor& light, const QColor& dark)
{
    return isDark(palette) ? dark : light;
}

// The light or the dark variant of one hue, in the shade its text reads in.
QColor hue(const QPalette& palette, const QColor& light, const QColor& dark)
{
    return readableTint(namedHue(palette, light, dark), palette);
}

} // namespace

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondary(const QPalette& palette)
{
    return textWithAlpha(palette, 0.62);
}

QColor tertiary(const QPalette& palette)
{
    // The faintest strength of the text colour, from the level's own 36 % up to the secondary
    // level's, whose text still reads 4.5:1 on the window, a field and a card.
    constexpr double kFaintest = 0.36;
    constexpr double kSecondary = 0.62;
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // Painting asks for it over and over: it is worked out once per palette.
    using Key = std::array<QRgb, 3>;
    thread_local std::map<Key, QColor> known;
    const Key key{text.rgba(), window.rgba(), base.rgba()};
    if (const auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    const QColor card = secondaryBackground(palette);
    QColor level = textWithAlpha(palette, kSecondary);
    for (double alpha = kFaintest; alpha < kSecondary; alpha += 0.02) {
        const QColor candidate = textWithAlpha(palette, alpha);
        if (contrast(candidate, window) >= kTextContrast && contrast(candidate, base) >= kTextContrast &&
            contrast(candidate, card) >= kTextContrast) {
            level = candidate;
            break;
        }
    }
    return known.emplace(key, level).first->second;
}

QColor quaternary(const QPalette& palette)
{
    return textWithAlpha(palette, 0.12);
}

QColor separator(const QPalette& palette)
{
    return textWithAlpha(palette, isDark(palette) ? 0.28 : 0.22);
}

QColor windowBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor secondaryBackground(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(118) : palette.color(QPalette::Base);
}

QColor tertiaryBackground(const QPalette& palette)
{
    return textWithAlpha(palette, isDark(palette) ? 0.07 : 0.045);
}

QColor orange(const QPalette& palette)
{
    return hue(palette, kOrangeLight, kOrangeDark);
}

QColor starOrange(const QPalette& palette)
{
    return namedHue(palette, kStarOrangeLight, kOrangeDark);
}

QColor yellow(const QPalette& palette)
{
    return hue(palette, kYellowLight, kYellowDark);
}

QColor starYellow(const QPalette& palette)
{
    return namedHue(palette, kYellowLight, kYellowDark);
}

QColor green(const QPalette& palette)
{
    return hue(palette, QColor(0x24, 0x9a, 0x3e), QColor(0x3c, 0xd0, 0x5c));
}

QColor red(const QPalette& palette)
{
    return hue(palette, QColor(0xd9, 0x2d, 0x20), QColor(0xff, 0x5a, 0x4e));
}

QColor blue(const QPalette& palette)
{
    return hue(palette, QColor(0x1a, 0x6f, 0xe0), QColor(0x4a, 0x9c, 0xff));
}

QColor teal(const QPalette& palette)
{
    return hue(palette, QColor(0x1c, 0x96, 0xa8), QColor(0x4c, 0xc8, 0xd8));
}

QColor purple(const QPalette& palette)
{
    return hue(palette, QColor(0x8e, 0x44, 0xc8), QColor(0xbb, 0x7c, 0xf0));
}

QColor indigo(const QPalette& palette)
{
    return hue(palette, QColor(0x55, 0x4b, 0xd0), QColor(0x7d, 0x74, 0xf0));
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QFont font(TextStyle style, QFont::Weight weight)
{
    QFont result = QApplication::font();
    const double base = result.pointSizeF() > 0 ? result.pointSizeF() : 10.0;
    double factor = 1.0;
    switch (style) {
    case TextStyle::caption2:
        factor = 0.8;
        break;
    case TextStyle::caption:
        factor = 0.87;
        break;
    case TextStyle::callout:
        factor = 0.95;
        break;
    case TextStyle::subheadline:
        factor = 0.92;
        break;
    case TextStyle::body:
        factor = 1.0;
        break;
    case TextStyle::title3:
        factor = 1.25;
        break;
    }
    result.setPointSizeF(base * factor);
    result.setWeight(weight);
    return result;
}

QFont fixedFont(double pointSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPointSizeF(pointSize);
    result.setWeight(weight);
    return result;
}

} // namespace korvane::Theme
