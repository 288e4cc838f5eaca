/*
 * Builds one review as a card: a header row, the body, a byline and, where there is one, the
 * developer's response. The constructor assembles the column from makeHeader() and makeResponse(),
 * with the text colours taken from the palette at that moment. The rounded background is painted
 * by the card itself beneath its child widgets. Star counts, their wording and the byline come
 * from ReviewCardDelegate, so they are not worked out here.
 */
#include "components/ReviewCard.h"

#include "app/ShownText.h"
#include "components/Formatters.h"
#include "components/LineLimitedLabel.h"
#include "components/ReviewCardDelegate.h"
#include "components/Symbols.h"
#include "components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Wider than the corner radius, so the contents stay clear of the rounded corners.
constexpr int kReviewCardPadding = 12;
constexpr int kReviewCardRowSpacing = 6;
constexpr double kReviewCardCornerRadius = 10;
constexpr int kCardStarSide = 9;
constexpr int kCardStarGap = 1;

/// Five stars in orange, as many filled as the rating.
class StarRow : public QWidget
{
public:
    StarRow(int rating, QWidget* parent)
        : QWidget(parent)
        , m_filled(ReviewCardDelegate::filledStars(rating))
    {
        // Five stars and the four gaps between them: 5 * 9 + 4 * 1 = 49 wide and 9 high.
        setFixedSize(5 * kCardStarSide + 4 * kCardStarGap, kCardStarSide);
        // The stars are only painted, so the rating reaches assistive technologies through this
        // name.
        setAccessibleName(ReviewCardDelegate::ratingWords(rating));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Star i starts at i * 10, so the last spans 40 to 49 and ends at the widget's edge. With
        // m_filled at 3, stars 0 to 2 are filled and 3 and 4 are outlines.
        for (int star = 0; star < 5; ++star) {
            Symbols::paint(painter, star < m_filled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                           QRectF(star * (kCardStarSide + kCardStarGap), 0, kCardStarSide, kCardStarSide),
                           Theme::starOrange(palette()));
        }
    }

private:
    int m_filled;
};

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise guess the format and could render a review's title as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // A changed copy is set back, because palette() gives a read-only reference; roles other than
    // WindowText keep their inherited colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The counterpart of plainLabel() for the longer texts, the body and the response. The text is set
// last, once font and colour are in place.
LineLimitedLabel* selectableText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new LineLimitedLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setFullText(text);
    return label;
}

} // namespace

ReviewCard::ReviewCard(const AppReview& review, QWidget* parent)
    : QFrame(parent)
    , m_reviewId(review.id)
{
    setObjectName(QStringLiteral("reviewCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kReviewCardPadding, kReviewCardPadding, kReviewCardPadding, kReviewCardPadding);
    column->setSpacing(kReviewCardRowSpacing);
    column->addWidget(makeHeader(review));
    m_body = selectableText(ShownText::from(review.body), Theme::font(Theme::TextStyle::callout),
                            Theme::secondary(palette()), this);
    m_body->setObjectName(QStringLiteral("reviewBody"));
    column->addWidget(m_body);
    column->addWidget(plainLabel(ReviewCardDelegate::byline(review), Theme::font(Theme::TextStyle::caption2),
                                 Theme::tertiary(palette()), this));
    // An absent response and an empty one are treated alike: no block is made and m_response is
    // not assigned here.
    if (review.developerResponse && !review.developerResponse->empty()) {
        // Sets the response a little further off than the column's ordinary spacing does.
        column->addSpacing(2);
        column->addWidget(makeResponse(ShownText::from(*review.developerResponse)));
    }
}

QWidget* ReviewCard::makeHeader(const AppReview& review)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kReviewCardRowSpacing);
    // Centred vertically, as the date is, because a wrapped title can make the row several lines
    // high.
    row->addWidget(new StarRow(review.rating, header), 0, Qt::AlignVCenter);
    if (!review.title.empty()) {
        QLabel* title =
            plainLabel(ShownText::lineFrom(review.title), Theme::font(Theme::TextStyle::callout, QFont::DemiBold),
                       Theme::primary(palette()), header);
        title->setWordWrap(true);
        row->addWidget(title, 1);
    } else {
        // Takes the stretch the title would have had, so the date stays at the trailing edge
        // without a title.
        row->addStretch(1);
    }
    if (review.date) {
        row->addWidget(plainLabel(Formatters::mediumDate(*review.date), Theme::font(Theme::TextStyle::caption2),
                                  Theme::tertiary(palette()), header),
                       0, Qt::AlignVCenter);
    }
    return header;
}

QWidget* ReviewCard::makeResponse(const QString& text)
{
    auto* block = new QWidget(this);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kReviewCardRowSpacing);
    auto* bar = new QFrame(block);
    bar->setFixedWidth(2);
    // A QFrame without a frame shape draws nothing by itself; the bar shows because its background
    // is filled with the Window colour set below.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, Theme::withOpacity(Theme::blue(palette()), 0.4));
    bar->setPalette(barPalette);
    row->addWidget(bar);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(plainLabel(tr("Developer Response"), Theme::font(Theme::TextStyle::caption2, QFont::DemiBold),
                                Theme::blue(palette()), block));
    m_response = selectableText(text, Theme::font(Theme::TextStyle::caption), Theme::secondary(palette()), block);
    m_response->setObjectName(QStringLiteral("reviewResponse"));
    stack->addWidget(m_response);
    // The stretch gives the texts all the width beside the 2 pixel bar.
    row->addLayout(stack, 1);
    return block;
}

// Replaces QFrame's own painting, so a frame shape set on the card would not show. The background
// colour is read from the palette at each paint.
void ReviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kReviewCardCornerRadius, kReviewCardCornerRadius);
    painter.fillPath(shape, Theme::secondaryBackground(palette()));
}

} // namespace korvane
