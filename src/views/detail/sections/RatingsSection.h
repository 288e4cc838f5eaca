#pragma once

#include "views/detail/sections/DetailSections.h"

class QLabel;

namespace korvane {

class AppDetailState;
class RatingDistribution;
class SectionFailureNote;

/// "Ratings & Reviews": the average out of 5, how the ratings spread over the star levels when the
/// catalog sent all five, and the number of ratings. Without a rating it draws nothing, or, when the
/// catalog could not be asked, says so.
class RatingsSection : public SectionCard
{
    Q_OBJECT

public:
    explicit RatingsSection(AppDetailState& state, QWidget* parent = nullptr);

    QLabel* averageLabel() const { return m_average; }

    QLabel* countLabel() const { return m_count; }

    RatingDistribution* distribution() const { return m_distribution; }

    SectionFailureNote* failureNote() const { return m_failure; }

private:
    void refresh();

    AppDetailState& m_state;
    QWidget* m_figures;
    SectionFailureNote* m_failure;
    QLabel* m_average;
    QLabel* m_count;
    RatingDistribution* m_distribution;
};

} // namespace korvane
