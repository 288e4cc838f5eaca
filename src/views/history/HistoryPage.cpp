/*
 * Builds the history page and keeps it in step with a live query on the store. The query's change
 * signal and each edit of the filter both end in showEntries, the one place that refills the
 * model, picks the visible page of the stack and sets the button and subtitle. Opening and the
 * context menu take an entry from the model by row; removing one entry or all goes to the store
 * worker as a write and leaves the model alone. The constructor's order counts: showEntries needs
 * the query and the widgets it touches.
 */
#include "views/history/HistoryPage.h"

#include "app/AppState.h"
#include "app/MyAppsActions.h"
#include "app/ShownText.h"
#include "app/StoreWorker.h"
#include "app/WatchlistActions.h"
#include "components/AccessibleParts.h"
#include "components/AppContextMenu.h"
#include "components/ContentUnavailableView.h"
#include "components/IconTable.h"
#include "components/KeyboardPlace.h"
#include "components/LibraryReadFailureView.h"
#include "components/RecordListLayout.h"
#include "components/RowKeys.h"
#include "components/SectionedListView.h"
#include "components/StoreLoadingView.h"
#include "components/Theme.h"
#include "models/CachedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "views/history/HistoryModel.h"
#include "views/history/HistoryRowDelegate.h"
#include "views/shell/PageNavigation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

HistoryPage::HistoryPage(const PageContext& context, QWidget* parent)
    : Page(parent)
    , m_context(context)
    , m_model(new HistoryModel(context.images, this))
    , m_watched(new WatchedKeys(context.storeWorker, this))
    , m_owned(new OwnedKeys(context.storeWorker, this))
{
    setObjectName(QStringLiteral("historyPage"));
    setWindowTitle(title());

    QBoxLayout* titles = RecordListLayout::titleBlock(title(), m_subtitle);

    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("historyFilter"));
    m_filter->setPlaceholderText(tr("Filter history"));
    m_filter->setAccessibleName(tr("Filter history"));
    m_filter->setClearButtonEnabled(true);
    AccessibleParts::markDecorative(*m_filter->addAction(iconForSymbol("magnifyingglass"), QLineEdit::LeadingPosition));
    m_filter->setMaximumWidth(240);
    // showEntries dereferences m_entries, which is created further down, so the filter text must
    // not change before the constructor gets there.
    connect(m_filter, &QLineEdit::textChanged, this, &HistoryPage::showEntries);
    m_clear = new QPushButton(iconForSymbol("trash"), tr("Clear History"));
    connect(m_clear, &QPushButton::clicked, this, &HistoryPage::clearHistory);
    KeyboardPlace::passOnWhenSpent(*m_clear);
    KeyboardPlace::neverHandTo(*m_clear);

    auto* bar = RecordListLayout::headerBar(titles);
    bar->addWidget(m_filter);
    bar->addWidget(m_clear);

    m_empty = new ContentUnavailableView;
    m_empty->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    m_empty->setTitle(tr("No History Yet"));
    m_empty->setDescription(tr("Apps you open appear here, newest first."));

    m_list = new SectionedListView(HistoryModel::IsHeaderRole);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    auto* rows = new HistoryRowDelegate(m_list);
    // The view does not take ownership of a delegate, so its lifetime rests on the parent given
    // when it was made.
    m_list->setItemDelegate(rows);
    connect(m_list, &QListView::clicked, this, &HistoryPage::openRow);
    new RowKeys(*m_list, [this](const QModelIndex& index) { openRow(index); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_list->indexAt(position);
        // indexAt gives an invalid index for a point below the last row, and a heading has no
        // entry to act on.
        if (!index.isValid() || index.data(HistoryModel::IsHeaderRole).toBool()) {
            return;
        }
        QMenu* menu = makeRowMenu(m_model->record(index.row()).entry, this);
        // Each request builds a new menu and popup() returns at once; without this attribute the
        // closed menus would pile up as children of the page.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    QWidget* inset = RecordListLayout::insetList(*m_list, tr("Recently viewed apps"));
    RecordListLayout::keepRowsWhole(*m_list, [this, rows] { return rows->leastRowWidth(m_model); });

    m_content = new QStackedWidget;
    m_loading = new StoreLoadingView;
    m_content->addWidget(m_loading);
    m_content->addWidget(m_empty);
    m_content->addWidget(inset);

    RecordListLayout::pageColumn(*this, bar, m_content);

    m_entries = new LiveQuery<std::vector<HistoryEntry>>(
        m_context.storeWorker, modelNames<CachedApp>(),
        [](ModelContext& store) { return HistoryList::recentlyViewed(store, HistoryList::kLimit); }, this);
    m_readFailure = new LibraryReadFailureView(*m_entries, tr("Couldn't read the history: %1"));
    m_content->addWidget(m_readFailure);
    connect(m_entries, &LiveQueryBase::changed, this, &HistoryPage::showEntries);
    // Shows a first state without waiting for the query's signal.
    showEntries();
}

void HistoryPage::refresh()
{
    m_entries->refresh();
}

bool HistoryPage::focusSearchField()
{
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
    return true;
}

QString HistoryPage::subtitle() const
{
    return HistoryList::subtitle(m_entries->rows() ? m_entries->rows()->size() : 0);
}

void HistoryPage::setFilter(const QString& text)
{
    m_filter->setText(text);
}

bool HistoryPage::isShowingEmptyState() const
{
    return m_content->currentWidget() == m_empty;
}

void HistoryPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    m_entries->refresh();
}

void HistoryPage::showEntries()
{
    static const std::vector<HistoryEntry> unknown;
    const auto& entries = m_entries->rows() ? *m_entries->rows() : unknown;
    m_model->setRecords(HistoryList::rows(HistoryList::filtered(entries, m_filter->text())));
    const bool loaded = m_entries->isLoaded();
    // Failure and loading are tested before emptiness, because `entries` is also empty while the
    // query has no rows, and "No History Yet" would then appear too early. Emptiness is judged
    // before filtering: with 12 entries and a filter that matches none, the list stays in view.
    m_content->setCurrentWidget(m_entries->failed() ? m_readFailure
                                : !loaded           ? m_loading
                                : entries.empty()   ? static_cast<QWidget*>(m_empty)
                                                    : m_list->parentWidget());
    // Follows the unfiltered entries, since clearing drops the whole history and not just the rows
    // the filter lets through.
    m_clear->setEnabled(!entries.empty());
    // The count ignores the filter as well, and is held back until the query has loaded so that it
    // does not read as zero.
    m_subtitle->setText(loaded ? subtitle() : QString());
}

void HistoryPage::openRow(const QModelIndex& index)
{
    // Clicks and RowKeys both come through here, so this one test covers both; record() is reached
    // only with a valid index.
    if (!index.isValid() || index.data(HistoryModel::IsHeaderRole).toBool()) {
        return;
    }
    // In the storefront and for the platform it was viewed in, whatever the window shows now.
    const HistoryEntry& entry = m_model->record(index.row()).entry;
    openFromPage(*this, m_context.appState, StorefrontApp{entry.app, entry.country, entry.platform});
}

QMenu* HistoryPage::makeRowMenu(const HistoryEntry& entry, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    AppMenuActions actions = AppContextMenu::watchActions(*m_watched, &m_context.collections);
    AppContextMenu::followOwned(actions, *m_owned);
    // The row's storefront and platform, not the window's: the entry names one app in one storefront.
    AppContextMenu::addItems(*menu, entry.app, m_context.appState, actions,
                             {entry.country, entry.platform.value_or(m_context.appState.platform())});
    // Copies the entry: the menu stays open after this call, and showEntries may replace the
    // model's records meanwhile.
    menu->addAction(tr("Remove from History"), this, [this, entry] { removeEntry(entry); });
    return menu;
}

void HistoryPage::clearHistory()
{
    clearViewed(std::nullopt, tr("Clear the history"));
}

void HistoryPage::removeEntry(const HistoryEntry& entry)
{
    // Track id and storefront together name the entry, so the same app viewed in another
    // storefront is not meant; the platform plays no part.
    clearViewed(std::pair{entry.app.trackId, entry.country},
                tr("Remove \u201C%1\u201D from the history").arg(ShownText::lineFrom(entry.app.trackName)));
}

void HistoryPage::clearViewed(std::optional<std::pair<std::int64_t, std::string>> only, const QString& description)
{
    // The job runs on the worker, so it holds its own copy of `only`; an empty one stands for the
    // whole history.
    m_context.storeWorker.write(description, [only](ModelContext& store) { HistoryList::clearViewed(store, only); });
    // The worker runs its jobs in order, so the History menu's read after this sees the change.
    m_context.appState.setHistoryRevision(m_context.appState.historyRevision() + 1);
}

} // namespace korvane
