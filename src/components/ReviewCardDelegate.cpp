/*
 * Measures and draws one review as a card in a list row. rowHeight and paint both build a
 * CardLayout from the review, the width and the expanded flag, so the height reserved for a row
 * matches what is drawn in it. paint then moves down the card in the order in which
 * CardLayout::height adds up the parts, so a gap or font changed in one has to change in the
 * other. The static helpers also give ReviewListModel its text form of a row.
 */
#include "components/ReviewCardDelegate.h"

#include "app/ShownText.h"
#include "components/Formatters.h"
#include "components/ItemPainting.h"
#include "components/ReviewListModel.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "components/WrappedText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace korvane {

namespace {

constexpr double kInset = 12;
constexpr double kReviewLineGap = 5;
constexpr double kReviewHeaderGap = 6;
constexpr double kCardGap = 12;
constexpr double kReviewStarGap = 1;
constexpr double kResponseTop = 2;
constexpr double kBarWidth = 2;
constexpr double kBarGap = 6;
constexpr double kResponseGap = 2;
constexpr int kCollapsedBodyLines = 4;
constexpr int kCollapsedResponseLines = 3;

// Follows the font's line height: 12 gives a side of 9.6. The header height and the drawing both
// take it from here.
double starSide()
{
    // Symbols at 8 points, as wide as they are tall.
    return QFontMetricsF(Theme::fixedFont(8)).height() * 0.8;
}

QFont titleFont()
{
    return Theme::font(Theme::TextStyle::callout, QFont::DemiBold);
}

QFont bodyFont()
{
    return Theme::font(Theme::TextStyle::callout);
}

QFont smallFont(QFont::Weight weight = QFont::Normal)
{
    return Theme::font(Theme::TextStyle::caption2, weight);
}

QFont responseFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QString responseHeading()
{
    return QApplication::translate("ReviewsListView", "Developer Response");
}

// A response that is present but empty counts as none, as in ReviewListModel::recordData, so card
// and row text agree.
bool hasResponse(const AppReview& review)
{
    return review.developerResponse && !review.developerResponse->empty();
}

/// Where the parts of one card go, for measuring and drawing alike.
struct CardLayout
{
    double header = 0;
    WrappedText body;
    std::optional<WrappedText> response;

    // The body loses the inset on both sides, and the response the bar and its gap as well: a card
    // 300 wide leaves 276 for the body and 268 for the response. When expanded, 0 is passed in
    // place of the line limit.
    CardLayout(const AppReview& review, double cardWidth, bool expanded)
        : body(QString::fromStdString(review.body), bodyFont(), cardWidth - 2 * kInset,
               expanded ? 0 : kCollapsedBodyLines)
    {
        // The tallest of the three kinds of header content, since paint centres them all on one
        // line.
        header = std::max({starSide(), QFontMetricsF(titleFont()).height(), QFontMetricsF(smallFont()).height()});
        if (hasResponse(review)) {
            response.emplace(QString::fromStdString(*review.developerResponse), responseFont(),
                             cardWidth - 2 * kInset - kBarWidth - kBarGap, expanded ? 0 : kCollapsedResponseLines);
        }
    }

    double responseHeight() const
    {
        return response ? QFontMetricsF(smallFont()).height() + kResponseGap + response->height() : 0;
    }

    double height() const
    {
        double total =
            kInset + header + kReviewLineGap + body.height() + kReviewLineGap + QFontMetricsF(smallFont()).height();
        if (response) {
            total += kReviewLineGap + kResponseTop + responseHeight();
        }
        return total + kInset;
    }
};

} // namespace

int ReviewCardDelegate::filledStars(int rating)
{
    return std::clamp(rating, 0, 5);
}

QString ReviewCardDelegate::starsText(int rating)
{
    // Clamping first keeps both lengths from going negative and the text at five characters: 3
    // gives three filled and two empty stars, 7 gives five and none.
    const int filled = filledStars(rating);
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606));
}

QString ReviewCardDelegate::ratingWords(int rating)
{
    const int filled = filledStars(rating);
    if (filled == 0) {
        return QApplication::translate("ReviewsListView", "No rating");
    }
    return filled == 1 ? QApplication::translate("ReviewsListView", "1 star")
                       : QApplication::translate("ReviewsListView", "%1 stars").arg(filled);
}

QString ReviewCardDelegate::byline(const AppReview& review)
{
    const QString name = ShownText::lineFrom(review.userName);
    return review.isEdited ? QApplication::translate("ReviewsListView", "%1 · edited").arg(name) : name;
}

// Null for an invalid index or a model of another type, which both callers check for. Otherwise it
// points at the model's record, so it is not to be kept beyond the call.
const AppReview* ReviewCardDelegate::review(const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const ReviewListModel*>(index.model());
    return model && index.isValid() ? &model->record(index.row()) : nullptr;
}

int ReviewCardDelegate::rowHeight(const QModelIndex& index, int width) const
{
    const AppReview* shown = review(index);
    if (!shown) {
        return 0;
    }
    const bool last = index.row() == index.model()->rowCount() - 1;
    // Rounded up so that a fractional card fits its row: a height of 150.3 takes 163 with the gap,
    // or 151 in the last row. A row added after the last one therefore changes that one's height.
    return static_cast<int>(std::ceil(CardLayout(*shown, width, m_expanded).height() + (last ? 0 : kCardGap)));
}

void ReviewCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppReview* shown = review(index);
    if (!shown) {
        return;
    }
    const QPalette& palette = option.palette;
    const CardLayout layout(*shown, option.rect.width(), m_expanded);
    // Takes the layout's height, not the row's, which leaves the gap below the card unpainted.
    const QRectF card(option.rect.left(), option.rect.top(), option.rect.width(), layout.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::tertiaryBackground(palette));
    painter->drawRoundedRect(card, 8, 8);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(Theme::withOpacity(palette.color(QPalette::Highlight), 0.6), 1.5));
        painter->setBrush(Qt::NoBrush);
        // Moved in by half the pen width of 1.5, so the outline's outer edge meets the card's edge
        // instead of spilling over it.
        painter->drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

    const double left = card.left() + kInset;
    const double right = card.right() - kInset;
    double top = card.top() + kInset;
    const double centre = top + layout.header / 2;
    // Puts text of different fonts on a common middle: with the centre at 20, a height of 16 and
    // an ascent of 12, the baseline is at 24.
    const auto baseline = [centre](const QFont& font) {
        const QFontMetricsF metrics(font);
        return centre - metrics.height() / 2 + metrics.ascent();
    };

    // Header: stars, title, and the date at the trailing edge.
    const double side = starSide();
    const int filled = filledStars(shown->rating);
    double x = left;
    for (int star = 0; star < 5; ++star) {
        Symbols::paint(*painter, star < filled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                       QRectF(x, centre - side / 2, side, side), Theme::starOrange(palette));
        x += side + kReviewStarGap;
    }
    // The loop leaves a star gap after the fifth star; taking it off again makes the space before
    // the title exactly 6.
    x += kReviewHeaderGap - kReviewStarGap;
    // Without a date the title may run to the inset; with one it is cut 6 before the date.
    double titleRight = right;
    if (shown->date) {
        const QString date = Formatters::mediumDate(*shown->date);
        const double width = QFontMetricsF(smallFont()).horizontalAdvance(date);
        painter->setFont(smallFont());
        painter->setPen(Theme::tertiary(palette));
        painter->drawText(QPointF(right - width, baseline(smallFont())), date);
        titleRight = right - width - kReviewHeaderGap;
    }
    if (!shown->title.empty()) {
        painter->setFont(titleFont());
        painter->setPen(Theme::primary(palette));
        painter->drawText(QPointF(x, baseline(titleFont())),
                          ItemPainting::elided(QString::fromStdString(shown->title), titleFont(), titleRight - x));
    }
    top += layout.header + kReviewLineGap;

    layout.body.paint(*painter, QPointF(left, top), Theme::secondary(palette));
    top += layout.body.height() + kReviewLineGap;

    const QFontMetricsF small(smallFont());
    painter->setFont(smallFont());
    painter->setPen(Theme::tertiary(palette));
    painter->drawText(QPointF(left, top + small.ascent()),
                      ItemPainting::elided(byline(*shown), smallFont(), right - left));
    top += small.height();

    if (layout.response) {
        top += kReviewLineGap + kResponseTop;
        const QColor blue = Theme::blue(palette);
        painter->fillRect(QRectF(left, top, kBarWidth, layout.responseHeight()), Theme::withOpacity(blue, 0.4));
        const double textLeft = left + kBarWidth + kBarGap;
        const QFont heading = smallFont(QFont::DemiBold);
        painter->setFont(heading);
        painter->setPen(blue);
        painter->drawText(QPointF(textLeft, top + QFontMetricsF(heading).ascent()), responseHeading());
        // Steps down by the regular font's height, as responseHeight does, although the heading is
        // semibold; the text then ends level with the bar.
        layout.response->paint(*painter, QPointF(textLeft, top + small.height() + kResponseGap),
                               Theme::secondary(palette));
    }
    painter->restore();
}

} // namespace korvane
