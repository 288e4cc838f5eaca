#pragma once

#include "app/PageContext.h"
#include "views/search/SearchPipeline.h"
#include "views/shell/Page.h"

#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace korvane {

class AppResultsView;
class ContentUnavailableView;
class FilterBar;
class SearchField;
class StoreFailureNote;

/// The page behind the sidebar's Search item: a centred start screen while the query is too
/// short, a compact field above the results otherwise; the filter bar, the save button, the
/// platform and storefront pickers, and the result area in its states (error, placeholders, no
/// results, the Mac page's iPhone and iPad apps, the list, no matches).
class SearchPage : public Page
{
    Q_OBJECT

public:
    /// What the result area shows, the first state whose condition holds.
    enum class Area
    {
        error,
        loading,
        macNoResults,
        noResults,
        results,
        noMatches,
    };

    /// The pipeline's clients come from the context unless given (tests hand in fakes).
    explicit SearchPage(PageContext context, std::optional<SearchPipeline::Dependencies> dependencies = std::nullopt,
                        QWidget* parent = nullptr);

    QString title() const override { return tr("Search"); }

    bool focusSearchField() override;

    SearchPipeline& pipeline() { return *m_pipeline; }

    SearchField& searchField() const { return *m_field; }

    FilterBar& filterBar() const { return *m_filterBar; }

    QToolButton* saveButton() const { return m_save; }

    AppResultsView& resultsView() const { return *m_resultsView; }

    AppResultsView& iosResultsView() const { return *m_iosView; }

    Area area() const { return m_area; }

    QLabel* bannerText() const { return m_bannerText; }

    QWidget* bannerRow() const { return m_banner; }

    QLabel* noticeText() const { return m_noticeText; }

    /// Says why the Mac page's iPhone and iPad apps are unknown above Mac results, when their check failed.
    StoreFailureNote& iosCheckFailure() const { return *m_iosFailure; }

    ContentUnavailableView* currentStateView() const;
    QString subtitle() const;
    QString hint() const;

    /// "Searching iPhone apps on the Germany storefront".
    QString storefrontLine() const;
    /// The banner's sentence for n iPhone or iPad apps.
    static QString bannerSentence(int count);
    /// Opens the save prompt with the trimmed query as the proposed name; nothing for a short query.
    void beginSave();

signals:
    /// The save prompt was shown (for tests to answer it).
    void savePromptShown(QDialog* prompt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeToolbar();
    QWidget* makeHeader();
    void buildResultArea();
    void showState();
    void showArrangement();
    void showResultArea();
    Area currentArea() const;
    void showSkeleton(int count);
    void showNoMatches();
    ContentUnavailableView* stateView(const QString& name);

    PageContext m_context;
    SearchPipeline* m_pipeline;
    FilterBar* m_filterBar = nullptr;
    SearchField* m_field = nullptr;
    QToolButton* m_save = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_subtitle = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_bigGlass = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_storefrontLine = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_headerDivider = nullptr;
    QStackedWidget* m_stack = nullptr;
    AppResultsView* m_resultsView = nullptr;
    AppResultsView* m_iosView = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QToolButton* m_bannerShow = nullptr;
    QLabel* m_noticeText = nullptr;
    StoreFailureNote* m_iosFailure = nullptr;
    QWidget* m_skeletonHolder = nullptr;
    QWidget* m_noMatchesHolder = nullptr;
    Area m_area = Area::results;
    std::optional<bool> m_shownShort;
    std::string m_skeletonKey;
};

} // namespace korvane
