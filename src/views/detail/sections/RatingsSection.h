#pragma once

#include "views/detail/sections/DetailSections.h"

class QLabel;

namespace korvane {

class AppDetailState;
class RatingDistribution;

/// "Ratings & Reviews": the average out of 5, how the ratings spread over the star levels when the
/// catalog sent all five, and the number of ratings. Draws nothing while the page has no rating.
class RatingsSection : public SectionCard
{
    Q_OBJECT

public:
    explicit RatingsSection(AppDetailState& state, QWidget* parent = nullptr);

    QLabel* averageLabel() const { return m_average; }

    QLabel* countLabel() const { return m_count; }

    RatingDistribution* distribution() const { return m_distribution; }

private:
    void refresh();

    AppDetailState& m_state;
    QLabel* m_average;
    QLabel* m_count;
    RatingDistribution* m_distribution;
};

} // namespace korvane
