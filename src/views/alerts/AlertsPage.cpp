/*
 * Shows the alert history as a filtered list grouped by day and carries out the user's changes to
 * it. A live query reads the records, and each change of it runs showAlerts, which derives the
 * rows, counts and filter menu and picks which of the stacked views to show. User actions don't
 * touch the rows on screen: they pass a write to the store worker through change, and the page
 * follows when the query reports new records. The price monitor's signals only refresh the
 * subtitle and the check button. Hiding the page marks its alerts read.
 */
#include "views/alerts/AlertsPage.h"

#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistMonitor.h"
#include "components/AlertBox.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/LibraryReadFailureView.h"
#include "components/PinnedSectionHeader.h"
#include "components/PriceCheckFailureNote.h"
#include "components/RecordListLayout.h"
#include "components/RowKeys.h"
#include "components/SectionedListView.h"
#include "components/SheetPresenter.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/RecordGone.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertRowDelegate.h"
#include "views/shell/PageNavigation.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace korvane {

namespace {

// Must list the kinds in the order of their enum values: showAlerts takes the label from position
// i here and the number from position i of the counts, which are indexed by that value.
constexpr std::array kKinds = {PriceAlertEvent::Kind::priceDrop,     PriceAlertEvent::Kind::wentFree,
                               PriceAlertEvent::Kind::targetReached, PriceAlertEvent::Kind::newVersion,
                               PriceAlertEvent::Kind::purchaseDrop,  PriceAlertEvent::Kind::purchaseRise};

} // namespace

AlertsPage::AlertsPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_model(new AlertListModel(context.images, this))
{
    setObjectName(QStringLiteral("alertsPage"));
    setWindowTitle(title());

    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);

    m_filterMenu = new QMenu(this);
    m_filterButton = new QToolButton;
    m_filterButton->setObjectName(QStringLiteral("kindFilter"));
    m_filterButton->setIcon(iconForSymbol("line.3.horizontal.decrease.circle"));
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterButton->setMenu(m_filterMenu);
    m_markAllRead = new QPushButton(tr("Mark All Read"));
    connect(m_markAllRead, &QPushButton::clicked, this, &AlertsPage::markAllRead);
    m_clear = new QPushButton(iconForSymbol("trash"), tr("Clear History"));
    connect(m_clear, &QPushButton::clicked, this, &AlertsPage::confirmClearHistory);
    KeyboardPlace::passOnWhenSpent(*m_markAllRead);
    KeyboardPlace::passOnWhenSpent(*m_clear);
    KeyboardPlace::neverHandTo(*m_clear);

    auto* bar = RecordListLayout::headerBar(titles);
    bar->addWidget(m_filterButton);
    bar->addWidget(m_markAllRead);
    bar->addWidget(m_clear);

    m_noAlerts = new ContentUnavailableView;
    m_noAlerts->setSymbol(QStringLiteral("bell"));
    m_noAlerts->setTitle(tr("No Alerts Yet"));
    m_noAlerts->setDescription(tr("When a watched app drops in price, becomes free, hits your target price or ships "
                                  "an update, it'll be recorded here.") +
                               QStringLiteral("\n\n") + tr("Checks run every few hours while Korvane is open."));
    m_checkNow = new QPushButton(tr("Check Prices Now"));
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_context.monitor.refresh(); });
    m_noAlerts->addAction(m_checkNow);

    m_noMatches = new ContentUnavailableView;
    m_noMatches->setSymbol(QStringLiteral("line.3.horizontal.decrease.circle"));
    m_noMatches->setTitle(tr("No Matching Alerts"));
    m_noMatches->setDescription(tr("No alerts of this type yet."));
    auto* showAll = new QPushButton(tr("Show All"));
    connect(showAll, &QPushButton::clicked, this, [this] { setKindFilter(std::nullopt); });
    m_noMatches->addAction(showAll);

    m_list = new SectionedListView(AlertListModel::IsHeaderRole);
    m_list->setObjectName(QStringLiteral("alertsList"));
    m_list->setModel(m_model);
    // A view doesn't own its delegate, so the list is made its parent and deletes it.
    auto* rows = new AlertRowDelegate(m_list);
    m_list->setItemDelegate(rows);
    new PinnedSectionHeader(*m_list, AlertListModel::IsHeaderRole);
    // A mouse click and the row keys both end in openRow, which sorts out headings itself.
    connect(m_list, &QListView::clicked, this, &AlertsPage::openRow);
    new RowKeys(*m_list, [this](const QModelIndex& index) { openRow(index); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_list->indexAt(position);
        // Neither the blank area nor a day heading has a menu.
        if (!index.isValid() || index.data(AlertListModel::IsHeaderRole).toBool()) {
            return;
        }
        QMenu* menu = makeRowMenu(m_model->record(index.row()).record, this);
        // The menu's parent is the page, so without this every menu opened would stay until the
        // page goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // popup returns at once. The position is in viewport coordinates, as indexAt expects, and
        // is mapped from there to the screen.
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });

    m_content = new QStackedWidget;
    m_loading = new StoreLoadingView;
    // A stacked widget shows the first widget added, so the page starts with the loading view.
    m_content->addWidget(m_loading);
    m_content->addWidget(m_noAlerts);
    m_content->addWidget(m_noMatches);
    // The list is wrapped in a container, and the container is what goes into the stack.
    // showAlerts and shownContent therefore reach it through the list's parent.
    QWidget* inset = RecordListLayout::insetList(*m_list, tr("Alerts"));
    RecordListLayout::keepRowsWhole(*m_list, [this, rows] { return rows->leastRowWidth(m_model); });
    m_content->addWidget(inset);

    // The failure of the last price check stands under the time of the last one that got answers.
    RecordListLayout::pageColumn(*this, bar, PriceCheckFailureNote::above(m_content, m_context.monitor));

    // The fetch captures nothing from the page and works only on the store it is given. It sorts
    // by date, newest first, the order AlertList expects of its records.
    m_alerts = new LiveQuery<std::vector<AlertRecord>>(
        m_context.storeWorker, modelNames<AlertRecord>(),
        [](ModelContext& store) {
            FetchDescriptor newestFirst;
            newestFirst.sortBy = {{"date", false}};
            return store.fetch<AlertRecord>(newestFirst);
        },
        this);
    m_readFailure = new LibraryReadFailureView(*m_alerts, tr("Couldn't read the alerts: %1"));
    m_content->addWidget(m_readFailure);
    connect(m_alerts, &LiveQueryBase::changed, this, &AlertsPage::showAlerts);
    connect(&m_context.monitor, &WatchlistMonitor::isRefreshingChanged, this, &AlertsPage::updateStatus);
    connect(&m_context.monitor, &WatchlistMonitor::lastRefreshChanged, this, &AlertsPage::updateStatus);
    // No signal has come yet, so this first call fills the filter menu and sets the buttons. It
    // needs the query and every stacked view to exist already.
    showAlerts();
}

const std::vector<AlertRecord>& AlertsPage::readAlerts() const
{
    // Stands in while the query has no rows, so callers can loop without a check. It is static
    // because a reference to it is returned.
    static const std::vector<AlertRecord> none;
    const auto& rows = m_alerts->rows();
    return rows ? *rows : none;
}

QString AlertsPage::subtitle() const
{
    const WatchlistMonitor& monitor = m_context.monitor;
    // No filter is given, since the summary speaks for the whole history.
    return AlertList(readAlerts(), std::nullopt)
        .summary(monitor.lastRefresh(), Date::now(), monitor.lastRefreshUnchecked());
}

void AlertsPage::setKindFilter(std::optional<PriceAlertEvent::Kind> kind)
{
    m_filter = kind;
    showAlerts();
}

QWidget* AlertsPage::shownContent() const
{
    QWidget* shown = m_content->currentWidget();
    // Callers get the list itself, not the container that holds it in the stack.
    return shown == m_list->parentWidget() ? m_list : shown;
}

void AlertsPage::showAlerts()
{
    const AlertList list(readAlerts(), m_filter);
    // The rows are copies, so the model doesn't depend on the list built here or on the query's
    // records.
    m_model->setRecords(list.rows());
    m_unread = list.unreadCount();
    const auto& counts = list.kindCounts();
    // Rebuilt each time because every entry carries a count that may have changed.
    m_filterMenu->clear();
    m_filterMenu->addAction(tr("All types"), this, [this] { setKindFilter(std::nullopt); });
    m_filterMenu->addSeparator();
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        const auto kind = kKinds[i];
        // The count beside a kind covers the whole history, so it stays the same whichever filter
        // is chosen.
        m_filterMenu->addAction(tr("%1 (%2)").arg(AlertList::filterLabel(kind), QString::number(counts[i])), this,
                                [this, kind] { setKindFilter(kind); });
    }
    m_filterButton->setText(m_filter ? AlertList::filterLabel(*m_filter) : tr("All types"));
    m_filterButton->setAccessibleName(tr("Alert type: %1").arg(m_filterButton->text()));

    const bool empty = list.records().empty();
    // The order matters. A failed or unfinished read also leaves the list empty, so both are
    // tested before "No Alerts Yet" may appear. With 5 alerts and a filter none of them matches,
    // the history isn't empty but the filtered list is, and "No Matching Alerts" is shown.
    m_content->setCurrentWidget(m_alerts->failed()        ? m_readFailure
                                : !m_alerts->isLoaded()   ? m_loading
                                : empty                   ? static_cast<QWidget*>(m_noAlerts)
                                : list.filtered().empty() ? static_cast<QWidget*>(m_noMatches)
                                                          : m_list->parentWidget());
    // Follows the whole history, not the filter: the button stays usable while the filter hides
    // every row.
    m_clear->setEnabled(!empty);
    m_markAllRead->setEnabled(m_unread > 0);
    updateStatus();
}

void AlertsPage::updateStatus()
{
    // Disabled while a check runs, so the button can't ask for a second one meanwhile.
    m_checkNow->setEnabled(!m_context.monitor.isRefreshing());
    // No count before the first read nor after a failed one: "No alerts" would say the stored ones are gone.
    m_subtitle->setText(m_alerts->isLoaded() && !m_alerts->failed() ? subtitle() : QString());
}

void AlertsPage::openRow(const QModelIndex& index)
{
    // Headings are rows of the same model, so clicks and keys can arrive with their index.
    if (!index.isValid() || index.data(AlertListModel::IsHeaderRole).toBool()) {
        return;
    }
    const AlertRecord& record = m_model->record(index.row()).record;
    openFromPage(*this, m_context.appState, AppRef{record.trackId, record.country, record.platform(), record.appName});
}

QMenu* AlertsPage::makeRowMenu(const AlertRecord& record, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The actions hold a copy of the record, so they still mean the same alert when the list is
    // refreshed while the menu is open.
    menu->addAction(record.isRead ? tr("Mark as Unread") : tr("Mark as Read"), this,
                    [this, record] { toggleRead(record); });
    menu->addAction(tr("Delete"), this, [this, record] { deleteRecord(record); });
    return menu;
}

QString AlertsPage::clearButtonTitle(std::size_t count)
{
    return count == 1 ? tr("Clear 1 Alert") : tr("Clear %1 Alerts").arg(count);
}

void AlertsPage::markAllRead()
{
    // m_unread is as of the last showAlerts. Leaving here spares a write each time the page is
    // hidden with nothing unread.
    if (m_unread == 0) {
        return;
    }
    // The alerts the page showed unread: one that came in since stays unread until it is seen.
    std::set<RecordId> shown;
    // Goes through all records read, so unread alerts hidden by the filter are marked too.
    for (const AlertRecord& record : readAlerts()) {
        if (!record.isRead) {
            shown.insert(record.id);
        }
    }
    change(tr("Mark the alerts as read"), [shown = std::move(shown)](ModelContext& store) {
        // Fetched anew inside the write, so an alert deleted or marked read in the meantime is not
        // in the result and isn't written back. The loop takes copies because each is changed
        // before it is handed to update.
        for (AlertRecord record : store.fetch<AlertRecord>({Predicate::equal("isRead", false), {}, {}})) {
            if (shown.contains(record.id)) {
                record.isRead = true;
                store.update(record);
            }
        }
    });
}

void AlertsPage::confirmClearHistory()
{
    auto* box = AlertBox::make(QMessageBox::Warning, tr("Clear alert history?"),
                               tr("This only clears the history. Your watchlist and its alert settings are unchanged."),
                               QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("clearConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The button counts the alerts shown now; agreeing clears those, not one stored while it asks.
    std::set<RecordId> named = shownRecordIds();
    QPushButton* clear = box->addButton(clearButtonTitle(named.size()), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    // Makes Cancel the button that Enter presses, so the history isn't cleared by a stray key.
    box->setDefaultButton(QMessageBox::Cancel);
    // The set moves into the handler, after its size has gone into the button's title, so number
    // and deletion speak of the same alerts.
    connect(box, &QMessageBox::finished, this, [this, box, clear, named = std::move(named)] {
        // The clicked button is compared because the result code of a button added by hand doesn't
        // say which one it was. Cancel and Escape both leave the history alone.
        if (box->clickedButton() == clear) {
            clearRecords(named);
        }
    });
    SheetPresenter::open(*box);
}

void AlertsPage::clearHistory()
{
    // Clears without asking; confirmClearHistory is the way that asks first.
    clearRecords(shownRecordIds());
}

std::set<RecordId> AlertsPage::shownRecordIds() const
{
    std::set<RecordId> ids;
    // Covers every record the query has read, including those the filter hides, so clearing under
    // a filter still clears the whole history.
    for (const AlertRecord& record : readAlerts()) {
        ids.insert(record.id);
    }
    return ids;
}

void AlertsPage::clearRecords(std::set<RecordId> ids)
{
    change(tr("Clear the alert history"), [ids = std::move(ids)](ModelContext& store) {
        // Walks the stored records rather than the ids, so an id whose alert is already gone is
        // simply passed over, and an alert that came in later is kept.
        for (const AlertRecord& record : store.fetch<AlertRecord>()) {
            if (ids.contains(record.id)) {
                store.remove(record);
            }
        }
    });
}

void AlertsPage::toggleRead(const AlertRecord& record)
{
    const QString app = ShownText::lineFrom(record.appName);
    change((record.isRead ? tr("Mark the alert for \u201C%1\u201D as unread")
                          : tr("Mark the alert for \u201C%1\u201D as read"))
               .arg(app),
           [id = record.id, read = !record.isRead,
            gone = tr("The alert for \u201C%1\u201D no longer exists").arg(app).toStdString()](ModelContext& store) {
               // amend changes only isRead in the stored record, found by id. When it finds none,
               // the exception ends the write with a message that names the app.
               if (!store.amend<AlertRecord>(id, [read](AlertRecord& stored) { stored.isRead = read; })) {
                   throw RecordGone(gone);
               }
           });
}

void AlertsPage::deleteRecord(const AlertRecord& record)
{
    // The body keeps its own copy of the record, since the menu and row it came from may be gone
    // when the write runs.
    change(tr("Delete the alert for \u201C%1\u201D").arg(ShownText::lineFrom(record.appName)),
           [record](ModelContext& store) { store.remove(record); });
}

void AlertsPage::change(const QString& description, std::function<void(ModelContext&)> body)
{
    // Every write of this page goes through here. A body may run after the method that made it has
    // returned, so it must capture values, not references to locals or rows, and use only the
    // store it is given.
    m_context.storeWorker.write(description, std::move(body));
}

void AlertsPage::hideEvent(QHideEvent* event)
{
    // A minimised window still shows the page; leaving it for another page or a pushed app does not.
    if (!event->spontaneous()) {
        // Alerts are marked read on leaving, not on arrival, so the unread dots and bold titles
        // stay visible for as long as the page is open.
        markAllRead();
    }
    Page::hideEvent(event);
}

} // namespace korvane
