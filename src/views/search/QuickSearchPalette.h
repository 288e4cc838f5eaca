#pragma once

#include "app/KeyedTask.h"
#include "models/ITunesApp.h"
#include "models/RecordStorefront.h"
#include "views/search/SearchPipeline.h"

#include <QFrame>
#include <QStyledItemDelegate>
#include <chrono>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;

namespace korvane {

class AppListModel;
class AppState;
class ImageLoader;
class StoreFailureNote;

/// A row of the palette: icon, name, category and price, on the selection colour when highlighted.
class QuickSearchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 30;

    /// `selected` tells which row carries the highlight.
    QuickSearchRowDelegate(std::function<int()> selected, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<int()> m_selected;
};

/// The type-ahead palette over the main window: a field and up to `maxResults` apps of the current
/// platform and storefront, found 0.25 s after the last change. The arrows move the highlight,
/// Return or a click opens the app, Escape closes. A failed search says why in place of the rows,
/// and Return or Try Again asks again. Every app a search returns is recorded. A new
/// palette is made for each showing.
class QuickSearchPalette : public QFrame
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPause{250};
    static constexpr int kSearchLimit = 25;
    static constexpr int kWidth = 560;

    /// The loader of the icons must outlive the palette.
    QuickSearchPalette(AppState& appState, SearchPipeline::Dependencies dependencies, ImageLoader& images,
                       std::function<void()> close, std::function<void(const ITunesApp&)> onSelect, int maxResults = 8,
                       QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

    QListView* list() const { return m_list; }

    const std::vector<ITunesApp>& results() const { return m_results; }

    int selectedIndex() const { return m_selected; }

    /// query + "|" + platform + "|" + storefront.
    QString searchKey() const;

    /// Down and up arrows: false, changing nothing, when there are no rows.
    bool selectNext();
    bool selectPrevious();
    /// Return: opens the highlighted app; nothing without one, nor while the rows answer an earlier
    /// text than the field's.
    void openSelection();

    /// The rows answer an earlier text (or platform, or storefront) than the palette's now, whose
    /// search is under way: they are dimmed, under a line that names that text.
    bool showsEarlierRows() const { return !m_results.empty() && m_resultsKey != searchKey(); }

    /// The line over earlier rows, or empty while the rows answer the field.
    QString earlierRowsText() const;
    /// Searches the text again, as Return and Try Again do after a failed search.
    void searchAgain();

    /// Says why the last search failed, in place of its rows; hidden otherwise.
    StoreFailureNote& failureNote() const { return *m_failure; }

    void choose(int row);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// The magnifier and the escape key cap in the palette's secondary level.
    void showPaletteLevels();
    void restart();
    QCoro::Task<> search(KeyedTask::Ticket ticket, std::string term, Platform platform, std::string country);
    WorkerHandoff<Attempt<std::vector<ITunesApp>>> storeSearch(std::string term, Platform platform, std::string country,
                                                               CancelToken cancel);
    WorkerHandoff<Attempt<Done>> recording(std::vector<ITunesApp> apps, std::string country);
    void setResults(std::vector<ITunesApp> apps);
    /// Marks the rows as the earlier text's while the new one is asked for.
    void showRowsAsEarlier();
    void select(int row);

    AppState& m_appState;
    SearchPipeline::Dependencies m_deps;
    std::function<void()> m_close;
    std::function<void(const ITunesApp&)> m_onSelect;
    int m_maxResults;
    QLineEdit* m_field;
    QLabel* m_glass;
    QLabel* m_escape;
    QWidget* m_divider;
    QWidget* m_resultsBox;
    QLabel* m_earlier;
    QListView* m_list;
    AppListModel* m_model;
    StoreFailureNote* m_failure;
    std::vector<ITunesApp> m_results;
    /// The search key the rows answer, and its text.
    QString m_resultsKey;
    QString m_resultsText;
    /// The storefront and platform the rows were answered for.
    RecordStorefront m_resultsStorefront;
    int m_selected = 0;
    KeyedTask m_task;
};

} // namespace korvane
