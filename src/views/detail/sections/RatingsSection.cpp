/*
 * Keeps one fixed set of rating widgets and refills it whenever the state changes. The constructor
 * lays out the average, the distribution and the count in m_figures, with the failure note as a
 * separate widget above them. refresh() then decides between showing the figures, showing the note
 * alone, and hiding the whole section.
 */
#include "views/detail/sections/RatingsSection.h"

#include "components/Formatters.h"
#include "views/detail/AppDetailState.h"
#include "views/detail/DetailText.h"
#include "views/detail/sections/RatingDistribution.h"
#include "views/detail/sections/SectionFailureNote.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The average is drawn at 44 points where the body text is 13.
constexpr double kAverageScale = 44.0 / 13.0;

// Scales the theme's body font instead of setting a fixed size, so a body font of 13 points gives
// 44 and a larger one grows in proportion. The body font has to be sized in points, as
// pointSizeF() returns -1 for one sized in pixels.
QFont averageFont()
{
    QFont font = Theme::font(Theme::TextStyle::body, QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * kAverageScale);
    return font;
}

} // namespace

RatingsSection::RatingsSection(AppDetailState& state, QWidget* parent)
    : SectionCard(parent)
    , m_state(state)
{
    layout()->setSpacing(12);
    layout()->addWidget(DetailText::headline(tr("Ratings & Reviews"), this));
    m_failure = new SectionFailureNote(state, DetailTask::enrichment, tr("Couldn't load the ratings."), this);
    layout()->addWidget(m_failure);

    m_figures = new QWidget(this);
    auto* row = new QHBoxLayout(m_figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // The blocks keep their lines together and are centred on the row.
    auto* averageBlock = new QWidget(this);
    auto* average = new QVBoxLayout(averageBlock);
    average->setContentsMargins(0, 0, 0, 0);
    average->setSpacing(2);
    m_average = DetailText::label(QString(), Theme::TextStyle::body, DetailText::Tone::primary, this);
    m_average->setObjectName(QStringLiteral("ratingAverage"));
    m_average->setFont(averageFont());
    average->addWidget(m_average, 0, Qt::AlignHCenter);
    average->addWidget(DetailText::label(tr("out of 5"), Theme::TextStyle::caption, DetailText::Tone::secondary, this),
                       0, Qt::AlignHCenter);
    row->addWidget(averageBlock, 0, Qt::AlignVCenter);

    m_distribution = new RatingDistribution(this);
    row->addWidget(m_distribution, 1, Qt::AlignVCenter);
    // Takes up the width the distribution leaves, or all of it when the distribution is hidden, so
    // the count stays at the right edge.
    row->addStretch(1);

    auto* countBlock = new QWidget(this);
    auto* count = new QVBoxLayout(countBlock);
    count->setContentsMargins(0, 0, 0, 0);
    count->setSpacing(2);
    m_count = DetailText::label(QString(), Theme::TextStyle::title3, DetailText::Tone::primary, this, QFont::Medium);
    m_count->setObjectName(QStringLiteral("ratingCount"));
    count->addWidget(m_count, 0, Qt::AlignRight);
    count->addWidget(DetailText::label(tr("Ratings"), Theme::TextStyle::caption, DetailText::Tone::secondary, this), 0,
                     Qt::AlignRight);
    row->addWidget(countBlock, 0, Qt::AlignVCenter);
    layout()->addWidget(m_figures);

    connect(&state, &AppDetailState::changed, this, &RatingsSection::refresh);
    // The first filling comes last, because refresh() uses the note, the figures and the labels
    // made above.
    refresh();
}

void RatingsSection::refresh()
{
    const std::optional<AppRating> rating = m_state.effectiveRating();
    // The record's own rating stands when the catalog could not be asked; the note only when none does.
    const bool failed = !rating && m_failure->follow();
    if (rating) {
        m_failure->clearFailure();
    }
    setVisible(rating.has_value() || failed);
    m_figures->setVisible(rating.has_value());
    // The labels keep their earlier texts here, which is harmless to the display because m_figures
    // has just been hidden.
    if (!rating) {
        return;
    }
    m_average->setText(Formatters::oneFractionDigit(rating->value));
    m_count->setText(Formatters::decimal(static_cast<double>(rating->count)));
    // A missing histogram becomes an empty list. Its length is not five, so the bars are hidden
    // while the average and the count remain.
    const std::vector<int> histogram = rating->histogram.value_or(std::vector<int>());
    m_distribution->setVisible(RatingDistribution::hasDistribution(histogram));
    m_distribution->setHistogram(histogram);
}

} // namespace korvane
