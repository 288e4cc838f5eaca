#pragma once

#include "models/Platform.h"
#include "views/detail/sections/DetailSections.h"

#include <cstdint>
#include <string>

class QPushButton;

namespace korvane {

class AppDetailState;
class ReviewsListView;
class SectionFailureNote;

/// "Recent Reviews": the few reviews that came with the catalog's details, with "See All" for the
/// page of all reviews. Draws nothing while there are none, unless the catalog could not be asked.
class ReviewsSection : public SectionCard
{
    Q_OBJECT

public:
    /// Whose reviews "See All" opens: the page's app in the page's storefront and platform.
    struct AllReviewsTarget
    {
        std::int64_t trackId = 0;
        std::string appName;
        std::string country;
        Platform platform = Platform::mac;

        bool operator==(const AllReviewsTarget&) const = default;
    };

    explicit ReviewsSection(AppDetailState& state, QWidget* parent = nullptr);

    /// Read when "See All" is pressed, so it follows the main window's storefront and platform then.
    AllReviewsTarget seeAllTarget() const;

    /// Enables "See All" once something opens the page of all reviews (`seeAllRequested`).
    void setSeeAllEnabled(bool enabled);

    QPushButton* seeAllButton() const { return m_seeAll; }

    ReviewsListView* reviewsList() const { return m_list; }

    SectionFailureNote* failureNote() const { return m_failure; }

signals:
    void seeAllRequested(const ReviewsSection::AllReviewsTarget& target);

private:
    void refresh();

    AppDetailState& m_state;
    QPushButton* m_seeAll;
    ReviewsListView* m_list;
    SectionFailureNote* m_failure;
};

} // namespace korvane
