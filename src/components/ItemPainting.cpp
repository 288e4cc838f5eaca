/*
 * Paints the pieces that list items share and bounds the text they show. A card frame is drawn
 * once by drawCardFrame for each size, look and device scale, then copied from QPixmapCache. Text
 * passes through stages: elided cleans it, shownStart caps its length by what the width could
 * hold, drawnStart walks its characters up to that cap, and the font metrics do the final eliding.
 * The cap comes first so that the costly measuring never sees a very long string.
 */
#include "components/ItemPainting.h"

#include "app/ShownText.h"
#include "components/Contrast.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "models/ITunesApp.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringBuilder>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>

namespace korvane::ItemPainting {

namespace {

constexpr double kRosetteSymbol = 11.0;
constexpr double kRosettePad = 3.0;
constexpr double kRingWidth = 1.5;

// Far more marks than a letter of any script carries; a run longer than this is padding.
constexpr qsizetype kLongestCharacter = 32;

// U+200C and U+200D are not in this set although they draw nothing themselves: they shape their
// neighbours, so joinsThePrevious keeps them with the character before.
bool drawsNothing(char32_t c)
{
    return c == 0x00AD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// Whether the character is drawn on the one before it rather than beside it: a mark, a joiner or a
// selector, a skin tone, a flag's tag, or the emoji a zero-width joiner joins (never a letter, which a
// run of joiners would otherwise swallow).
bool joinsThePrevious(char32_t c, char32_t previous)
{
    return QChar::isMark(c) || c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (previous == 0x200D && QChar::category(c) == QChar::Symbol_Other);
}

} // namespace

bool hasEditorsChoice(const ITunesApp& app)
{
    return app.editorialBadge && !app.editorialBadge->empty();
}

QString editorsChoiceToolTip(const ITunesApp& app)
{
    if (!hasEditorsChoice(app)) {
        return {};
    }
    return QCoreApplication::translate("ItemPainting", "%1 — selected by Apple's App Store editors")
        .arg(ShownText::from(*app.editorialBadge));
}

double editorsChoiceSide()
{
    // 11 + 2 * 3 + 1.5 = 18.5. paintEditorsChoiceCorner takes its circle from here, so room
    // reserved with this value fits the mark.
    return kRosetteSymbol + 2 * kRosettePad + kRingWidth;
}

void paintEditorsChoiceCorner(QPainter& painter, QPointF center, const QPalette& palette)
{
    const double side = editorsChoiceSide();
    QRectF circle(0, 0, side, side);
    circle.moveCenter(center);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The indigo deep enough for the white rosette: a dark palette's indigo is lightened for text.
    painter.setBrush(Theme::faceUnder(Theme::indigo(palette), Qt::white));
    painter.drawEllipse(circle);
    QRectF glyph(0, 0, kRosetteSymbol, kRosetteSymbol);
    glyph.moveCenter(center);
    Symbols::paint(painter, QStringLiteral("rosette"), glyph, Qt::white);
    // The ring in the window's colour sets the mark off from the icon under it.
    painter.setPen(QPen(Theme::windowBackground(palette), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is pulled in by half the ring's width and the
    // ring's outer edge meets the circle's.
    painter.drawEllipse(circle.adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2));
    painter.restore();
}

namespace {

// Draws the frame at the origin of a picture whose margins leave room for the shadow.
void drawCardFrame(QPainter& painter, const QRectF& rect, double radius, double borderOpacity, double shadowOpacity,
                   const QPalette& palette)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (shadowOpacity > 0) {
        // A blur of radius 8 approximated by rings of falling strength.
        constexpr int kRings = 6;
        // The widest ring is painted first, with spreads from 8 down to about 1.33. Each has a
        // sixth of the opacity, so the shade builds up towards the card, where all six overlap,
        // and fades outwards.
        for (int ring = kRings; ring >= 1; --ring) {
            const double spread = ring * 8.0 / kRings;
            painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(shadowOpacity / kRings)));
            const QRectF shadow = rect.translated(0, 4).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
            painter.drawRoundedRect(shadow, radius + spread / 2, radius + spread / 2);
        }
    }
    painter.setBrush(Theme::secondaryBackground(palette));
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::withOpacity(Theme::separator(palette), borderOpacity), 1.0));
    // The half-unit inset keeps the 1-wide border inside the rectangle, and the radius shrinks
    // with it so the corners stay parallel to the face.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

} // namespace

void paintCardFrame(QPainter& painter, const QRectF& rect, double radius, double borderOpacity, double shadowOpacity,
                    const QPalette& palette)
{
    // Every card of a list has the same size and look: drawn once, then copied, because antialiased
    // shapes this large are costly to rasterize on each paint.
    constexpr int kMargin = 12;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = rect.size().toSize();
    // The key has to name everything the picture depends on. A new input to drawCardFrame, such as
    // another theme colour, must be added here too, or a card in the old look is taken from the
    // cache.
    const QString key = QStringLiteral("korvane-card:") % QString::number(size.width()) % QLatin1Char('x') %
                        QString::number(size.height()) % QLatin1Char(':') % QString::number(radius) % QLatin1Char(':') %
                        QString::number(borderOpacity) % QLatin1Char(':') % QString::number(shadowOpacity) %
                        QLatin1Char(':') % QString::number(scale) % QLatin1Char(':') %
                        QString::number(Theme::secondaryBackground(palette).rgba(), 16) % QLatin1Char(':') %
                        QString::number(Theme::separator(palette).rgba(), 16);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // The margin has to hold the shadow: the widest ring reaches 4 beyond the card and the
        // shadow is shifted 4 down, so it ends 8 below, within the 12. A card of 200 by 100 at
        // scale 2 gets a pixmap of 448 by 248 pixels.
        picture = QPixmap((QSizeF(size.width() + 2 * kMargin, size.height() + 2 * kMargin) * scale).toSize());
        // Set before the painter opens, so that the drawing below works in the card's own units at
        // any scale.
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter draw(&picture);
        drawCardFrame(draw, QRectF(kMargin, kMargin, size.width(), size.height()), radius, borderOpacity, shadowOpacity,
                      palette);
        draw.end();
        // The local picture is what gets drawn, so a card the cache does not accept still appears
        // and is just rendered again next time.
        QPixmapCache::insert(key, picture);
    }
    // The margin is taken off so that the card, not its shadow, lands on the rectangle. The
    // rounding puts the copy on whole units, so it is not blurred by a fractional position.
    painter.drawPixmap(QPointF(std::round(rect.x()) - kMargin, std::round(rect.y()) - kMargin), picture);
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
    painter.restore();
}

QPalette rowPalette(const QStyleOptionViewItem& option)
{
    QPalette palette = option.palette;
    const bool listEnabled = option.widget == nullptr || option.widget->isEnabled();
    // Only a disabled row in an enabled list changes colours; when the list itself is disabled,
    // its rows stay grey. Without a widget the list counts as enabled.
    if (listEnabled && !option.state.testFlag(QStyle::State_Enabled)) {
        palette.setCurrentColorGroup(option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive);
    }
    return palette;
}

QString elided(const QString& text, const QFont& font, double width)
{
    return QFontMetricsF(font).elidedText(shownStart(ShownText::cleaned(text), width), Qt::ElideRight, width);
}

QString shownStart(const QString& text, double width, int lines)
{
    // Two characters per unit of width, plus 2 to spare: a width of 100 gives 202 for one line and
    // 404 for two. A negative width counts as 0 and fewer than one line as one.
    const qsizetype most = std::max(lines, 1) * (static_cast<qsizetype>(std::max(width, 0.0)) * 2 + 2);
    // The size in UTF-16 units is never below the number of drawn characters, so a text this short
    // needs no walk. It is returned as it is, with any invisible characters still in it.
    if (text.size() <= most) {
        return text;
    }
    DrawnStart start = drawnStart(text, most);
    return start.cut ? start.text + QChar(0x2026) : start.text;
}

DrawnStart drawnStart(const QString& text, qsizetype most)
{
    DrawnStart start;
    start.text.reserve(std::min(text.size(), most * 2));
    qsizetype drawn = 0;
    qsizetype inCharacter = 0;
    char32_t previous = 0;
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is taken as one character so that a cut cannot split it; a lone
        // surrogate passes as a single unit.
        const qsizetype units =
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        const char32_t c = units == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1)) : text.at(at).unicode();
        const QStringView character = QStringView(text).sliced(at, units);
        at += units;
        // Skipped without touching `previous`, so an emoji still joins when such a character
        // stands between it and its joiner.
        if (drawsNothing(c)) {
            continue;
        }
        // With nothing drawn yet there is no character to join, so a mark that opens the text
        // counts as one of its own.
        if (drawn > 0 && joinsThePrevious(c, previous)) {
            // Marks over the limit are dropped without setting `cut`, since the character they sit
            // on is still shown.
            if (inCharacter + units <= kLongestCharacter) {
                start.text += character;
                inCharacter += units;
            }
            previous = c;
            continue;
        }
        // Checked only once a further character would be drawn. Marks on the last kept character
        // are thus still taken, and invisible ones at the end do not count as a cut: with `most`
        // at 2, "abc" gives "ab" and `cut`, while "ab" followed by a zero-width space gives "ab"
        // without it.
        if (drawn == most) {
            start.cut = true;
            break;
        }
        ++drawn;
        start.text += character;
        inCharacter = units;
        previous = c;
    }
    return start;
}

void paintSectionHeader(QPainter& painter, const QRectF& line, const QString& title, int count,
                        const QColor& titleColor, const QPalette& palette)
{
    const QFont titleFont = Theme::font(Theme::TextStyle::subheadline, QFont::DemiBold);
    // The font and pen set here are not restored, so a caller that goes on painting has to set its
    // own.
    painter.setFont(titleFont);
    painter.setPen(titleColor);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    painter.setFont(Theme::font(Theme::TextStyle::caption));
    painter.setPen(Theme::secondary(palette));
    // The count starts 6 after the title, whose width is measured in the font it was drawn in.
    painter.drawText(line.adjusted(titleWidth + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
}

} // namespace korvane::ItemPainting
