#pragma once

#include "app/PageContext.h"
#include "models/AppReview.h"
#include "models/ReviewsRef.h"
#include "platform/CancelToken.h"
#include "views/shell/Page.h"

#include <QCoroTask>
#include <QThreadPool>
#include <optional>
#include <vector>

class QFileDialog;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class ContentUnavailableView;
class ReviewCard;
class ReviewsSkeleton;
class StoreFailureNote;

/// Every review the catalog serves for one app in one storefront and platform, loaded 20 at a time
/// on demand and kept only while the page lives; narrowed to one star rating and exported as
/// Markdown, CSV or JSON.
class AllReviewsPage : public Page
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    enum class ExportFormat
    {
        markdown,
        csv,
        json,
    };

    AllReviewsPage(ReviewsRef ref, const PageContext& context, QWidget* parent = nullptr);
    ~AllReviewsPage() override;

    QString title() const override { return tr("Reviews"); }

    const ReviewsRef& ref() const { return m_ref; }

    const std::vector<AppReview>& reviews() const { return m_reviews; }

    /// The loaded reviews of the chosen rating, in the order loaded.
    std::vector<AppReview> visibleReviews() const;

    bool isLoading() const { return m_isLoading; }

    bool hasMore() const { return m_hasMore; }

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    const std::optional<int>& ratingFilter() const { return m_ratingFilter; }

    /// Shows only the loaded reviews of `rating` (1 to 5), or all of them.
    void setRatingFilter(std::optional<int> rating);

    /// "Foo · 40 loaded", "Foo · 57 loaded · all", "Foo · 12 of 57 loaded"; "Foo · 20 loaded · partial"
    /// once a page failed.
    QString subtitle() const;

    /// Loads the next page, unless one is loading.
    QCoro::Task<> loadMore();

    /// The text of the visible reviews in the format, and the file name proposed for it.
    std::string exportText(ExportFormat format) const;
    QString exportFileName(ExportFormat format) const;
    /// Offers the visible reviews in the save dialog. While the list is partial because a page failed,
    /// it first asks whether to export only what is loaded (partialExportPromptShown), and returns null.
    QFileDialog* exportReviews(ExportFormat format);

    QToolButton& filterButton() const { return *m_filter; }

    QToolButton& exportButton() const { return *m_export; }

    QPushButton& loadMoreButton() const { return *m_loadMore; }

    QLabel& endLabel() const { return *m_end; }

    /// Says, where Load More stood, that a page failed and the list is partial; Try Again loads it.
    StoreFailureNote& partialNote() const { return *m_partial; }

    /// Try Again under a first page that failed.
    QPushButton& retryFirstButton() const { return *m_retryFirst; }

    QLabel& subtitleLabel() const { return *m_subtitle; }

    /// The cards of the visible reviews, in the order loaded.
    std::vector<ReviewCard*> shownCards() const;

    ContentUnavailableView& unavailableView() const { return *m_unavailable; }

    ReviewsSkeleton& skeleton() const { return *m_skeleton; }

signals:
    /// What the page shows changed.
    void shownChanged();
    /// The question before a partial list is exported was shown (for tests to answer it).
    void partialExportPromptShown(QMessageBox* prompt);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showCards();
    void showFooter();
    void fillFilterMenu();
    QString partialText() const;
    QFileDialog* saveExport(ExportFormat format);
    void confirmPartialExport(ExportFormat format);

    ReviewsRef m_ref;
    PageContext m_context;
    QThreadPool m_pool;
    CancelToken m_cancel;
    std::vector<AppReview> m_reviews;
    bool m_isLoading = false;
    bool m_hasMore = true;
    bool m_started = false;
    std::optional<QString> m_errorMessage;
    std::optional<int> m_ratingFilter;

    QLabel* m_subtitle;
    QToolButton* m_filter;
    QToolButton* m_export;
    QStackedWidget* m_content;
    ReviewsSkeleton* m_skeleton;
    ContentUnavailableView* m_unavailable;
    QWidget* m_listArea;
    QScrollArea* m_scroll;
    QVBoxLayout* m_cards;
    std::vector<ReviewCard*> m_cardList;
    QPushButton* m_loadMore;
    QProgressBar* m_spinner;
    QLabel* m_end;
    StoreFailureNote* m_partial;
    QPushButton* m_retryFirst;
};

} // namespace korvane
