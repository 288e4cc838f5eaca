#pragma once

#include "app/LiveQuery.h"
#include "app/PageContext.h"
#include "models/AlertRecord.h"
#include "views/shell/Page.h"

#include <optional>
#include <set>
#include <vector>

class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QLabel;
class QToolButton;

namespace korvane {

class ContentUnavailableView;
class LibraryReadFailureView;
class AlertListModel;

/// The alert history: every alert the price checks stored, newest first under a heading per day
/// (the day at the top stays pinned over the list), narrowed to one kind on request; records are
/// opened, marked read or unread, deleted, or all cleared. Leaving the page marks every alert read.
class AlertsPage : public Page
{
    Q_OBJECT

public:
    explicit AlertsPage(const PageContext& context, QWidget* parent = nullptr);

    QString title() const override { return tr("Alerts"); }

    QString subtitle() const;
    void setKindFilter(std::optional<PriceAlertEvent::Kind> kind);

    std::optional<PriceAlertEvent::Kind> kindFilter() const { return m_filter; }

    void markAllRead();
    /// Asks first, naming how many alerts the page shows; clears those only when the user agrees.
    void confirmClearHistory();
    /// Clears the alerts the page shows.
    void clearHistory();
    void toggleRead(const AlertRecord& record);
    void deleteRecord(const AlertRecord& record);

    AlertListModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    QToolButton& filterButton() { return *m_filterButton; }

    QPushButton& markAllReadButton() { return *m_markAllRead; }

    QPushButton& clearButton() { return *m_clear; }

    /// The content shown: the list or one of the two empty states.
    QWidget* shownContent() const;

    ContentUnavailableView& noAlertsView() { return *m_noAlerts; }

    ContentUnavailableView& noMatchesView() { return *m_noMatches; }

    /// The context menu of one record.
    QMenu* makeRowMenu(const AlertRecord& record, QWidget* parent);

    /// The confirmation's destructive button: "Clear 3 Alerts".
    static QString clearButtonTitle(std::size_t count);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showAlerts();
    void rebuildFilterMenu();
    void updateStatus();
    void openRow(const QModelIndex& index);
    std::set<RecordId> shownRecordIds() const;
    /// The alerts as last read; none while they are not known (the page tells why).
    const std::vector<AlertRecord>& readAlerts() const;
    /// Deletes the alerts with these identities that are still stored.
    void clearRecords(std::set<RecordId> ids);
    /// Runs a change of the alert records on the store's worker.
    void change(const QString& description, std::function<void(ModelContext&)> body);

    PageContext m_context;
    AlertListModel* m_model;
    LiveQuery<std::vector<AlertRecord>>* m_alerts;
    std::optional<PriceAlertEvent::Kind> m_filter;
    int m_unread = 0;
    QLabel* m_subtitle;
    QToolButton* m_filterButton;
    QMenu* m_filterMenu;
    QPushButton* m_markAllRead;
    QPushButton* m_clear;
    QPushButton* m_checkNow;
    QStackedWidget* m_content;
    QWidget* m_loading;
    ContentUnavailableView* m_noAlerts;
    LibraryReadFailureView* m_readFailure;
    ContentUnavailableView* m_noMatches;
    QListView* m_list;
};

} // namespace korvane
