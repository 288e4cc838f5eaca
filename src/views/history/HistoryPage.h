#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "views/history/HistoryList.h"
#include "views/shell/Page.h"

#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace korvane {

class ContentUnavailableView;
class HistoryModel;
class LibraryReadFailureView;
class OwnedKeys;
class WatchedKeys;

/// The apps the user looked at, newest first under a heading per day, narrowed by a filter; an
/// entry opens its app, and is removed from the history alone or with all the others.
class HistoryPage : public Page
{
    Q_OBJECT

public:
    explicit HistoryPage(const PageContext& context, QWidget* parent = nullptr);

    QString title() const override { return tr("History"); }

    void refresh() override;
    bool focusSearchField() override;

    QString subtitle() const;
    void setFilter(const QString& text);
    void clearHistory();
    void removeEntry(const HistoryEntry& entry);

    HistoryModel& model() { return *m_model; }

    QPushButton& clearButton() { return *m_clear; }

    bool isShowingEmptyState() const;
    /// The context menu of one entry.
    QMenu* makeRowMenu(const HistoryEntry& entry, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showEntries();
    void openRow(const QModelIndex& index);
    /// Clears the viewed date of the matching cached apps on the store's worker, then tells the
    /// History menu.
    void clearViewed(std::optional<std::pair<std::int64_t, std::string>> only, const QString& description);

    PageContext m_context;
    HistoryModel* m_model;
    LiveQuery<std::vector<HistoryEntry>>* m_entries;
    WatchedKeys* m_watched;
    OwnedKeys* m_owned;
    QLabel* m_subtitle;
    QLineEdit* m_filter;
    QPushButton* m_clear;
    QStackedWidget* m_content;
    QWidget* m_loading;
    ContentUnavailableView* m_empty;
    LibraryReadFailureView* m_readFailure;
    QListView* m_list;
};

} // namespace korvane
