#include "components/Contrast.h"

#include "components/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

namespace korvane::Theme {

namespace {

// The relative luminance of an opaque colour, from its sRGB channels made linear.
double luminance(const QColor& color)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Whole 8-bit channels, as the colour is painted: a colour tried for its contrast is the one drawn.
QColor mixedColour(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a * (1 - share) + b * share));
    };
    return {channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue())};
}

// The first colour on the way from `from` to `to`, in steps of 2 %, that is `enough`; `to` when none is.
QColor firstToward(const QColor& from, const QColor& to, const std::function<bool(const QColor&)>& enough)
{
    constexpr int kSteps = 50;
    for (int step = 0; step < kSteps; ++step) {
        const QColor candidate = mixedColour(from, to, static_cast<double>(step) / kSteps);
        if (enough(candidate)) {
            return candidate;
        }
    }
    return to;
}

double leastContrast(const QColor& color, std::initializer_list<QColor> grounds)
{
    double least = 21;
    for (const QColor& ground : grounds) {
        least = std::min(least, contrast(color, ground));
    }
    return least;
}

// The selection colour and the text on it: 3:1 apart from the grounds the selection sits on, and
// 4.5:1 between them. The desktop's text colour stays when the selection can move far enough from it.
std::pair<QColor, QColor> selectionPair(QColor highlight, const QColor& text, const QColor& window,
                                        const QColor& button)
{
    const auto apart = [&](const QColor& candidate) {
        return leastContrast(candidate, {window, button}) >= kControlContrast;
    };
    highlight = firstToward(composed(highlight, window), extremeAgainst(window), apart);
    for (const QColor& ink : {text, extremeAgainst(highlight)}) {
        const QColor moved = firstToward(highlight, extremeAgainst(ink), [&](const QColor& candidate) {
            return contrast(ink, candidate) >= kTextContrast;
        });
        if (apart(moved) && contrast(ink, moved) >= kTextContrast) {
            return {moved, ink};
        }
    }
    return {highlight, extremeAgainst(highlight)};
}

} // namespace

QColor composed(const QColor& color, const QColor& ground)
{
    return mixedColour(ground, color, color.alphaF());
}

double contrast(const QColor& color, const QColor& ground)
{
    const QColor opaqueGround = composed(ground, Qt::black);
    const double a = luminance(composed(color, opaqueGround));
    const double b = luminance(opaqueGround);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readable(const QColor& color, const QColor& ground, double minimum)
{
    if (contrast(color, ground) >= minimum) {
        return color;
    }
    return firstToward(composed(color, ground), extremeAgainst(ground),
                       [&](const QColor& candidate) { return contrast(candidate, ground) >= minimum; });
}

QColor extremeAgainst(const QColor& ground)
{
    return contrast(Qt::white, ground) >= contrast(Qt::black, ground) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor apartFrom(const QColor& color, const QColor& other, const QColor& ground, double minimum)
{
    return firstToward(composed(color, ground), extremeAgainst(ground),
                       [&](const QColor& candidate) { return contrast(candidate, other) >= minimum; });
}

QColor readableTint(const QColor& shade, const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // Painting asks for the same few tints over and over: each is worked out once per palette.
    using Key = std::array<QRgb, 4>;
    thread_local std::map<Key, QColor> known;
    const Key key{shade.rgba(), window.rgba(), base.rgba(), palette.color(QPalette::WindowText).rgba()};
    if (const auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    const QColor card = secondaryBackground(palette);
    QColor tint = shade;
    // A deeper tint deepens its wash too: again until the text reads on the wash of the tint it is.
    for (int round = 0; round < 4; ++round) {
        const QColor before = tint;
        const QColor wash = withOpacity(tint, kStrongestTextWash);
        for (const QColor& ground : {window, base, card, composed(wash, window), composed(wash, card)}) {
            tint = readable(tint, ground);
        }
        if (tint == before) {
            break;
        }
    }
    return known.emplace(key, tint).first->second;
}

QColor faceUnder(const QColor& fill, const QColor& ink)
{
    // The ratio is the same both ways round: the face moves as text would on the ink.
    return readable(fill, ink);
}

QColor controlEdge(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    const QColor button = palette.color(QPalette::Button);
    // From the faint separator toward the text colour, no further than it takes.
    return firstToward(composed(separator(palette), window), palette.color(QPalette::WindowText),
                       [&](const QColor& candidate) {
                           return leastContrast(candidate, {window, base, button}) >= kControlContrast;
                       });
}

QPalette completedPalette(const QPalette& desktop)
{
    QPalette palette = desktop;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor window = palette.color(group, QPalette::Window);
        const QColor base = palette.color(group, QPalette::Base);
        const QColor button = palette.color(group, QPalette::Button);
        const auto raise = [&](QPalette::ColorRole role, const QColor& ground) {
            palette.setColor(group, role, readable(palette.color(group, role), ground));
        };
        // Disabled text stays dimmer than the enabled text, but readable.
        raise(QPalette::WindowText, window);
        raise(QPalette::Text, base);
        raise(QPalette::ButtonText, button);
        raise(QPalette::PlaceholderText, base);
        for (const QPalette::ColorRole link : {QPalette::Link, QPalette::LinkVisited}) {
            raise(link, base);
            raise(link, window);
        }
        const auto [highlight, highlightedText] = selectionPair(
            palette.color(group, QPalette::Highlight), palette.color(group, QPalette::HighlightedText), window, button);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
    }
    return palette;
}

} // namespace korvane::Theme
