/*
 * Keeps a menu filled from a live query of recently viewed apps, clearing and building it whole on
 * each change. Query changes pass through scheduleRebuild(), which folds several into one rebuild
 * on a later turn of the event loop, while the constructor rebuilds at once so that the menu is
 * never without items. Entries open nothing themselves: they set the shared app state, after the
 * main window has been brought forward where that is needed.
 */
#include "views/history/HistoryMenu.h"

#include "app/AppState.h"
#include "app/DesktopShortcuts.h"
#include "app/StoreWorker.h"
#include "components/IconTable.h"
#include "components/MenuItemText.h"
#include "models/CachedApp.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace korvane {

// Menu, worker and app state are held by reference and must outlive this object. Inside the query,
// kLimit is this class's 10, not the 100 of the HistoryList namespace.
HistoryMenu::HistoryMenu(QMenu& menu, StoreWorker& worker, AppState& appState, QObject* parent,
                         std::function<void()> toMainWindow)
    : QObject(parent)
    , m_menu(menu)
    , m_worker(worker)
    , m_appState(appState)
    , m_toMainWindow(std::move(toMainWindow))
    , m_recent(new LiveQuery<std::vector<HistoryEntry>>(
          worker, modelNames<CachedApp>(),
          [](ModelContext& store) { return HistoryList::recentlyViewed(store, kLimit); }, this))
{
    connect(m_recent, &LiveQueryBase::changed, this, &HistoryMenu::scheduleRebuild);
    connect(&m_appState, &AppState::historyRevisionChanged, m_recent, &LiveQueryBase::refresh);
    // Opening the menu after a failed read reads again.
    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_recent->failed()) {
            m_recent->refresh();
        }
    });
    rebuild();
}

HistoryMenu& HistoryMenu::addTo(QMenuBar& menuBar, QAction* before, StoreWorker& worker, AppState& appState,
                                std::function<void()> toMainWindow)
{
    auto* history = new QMenu(tr("Hi&story"), &menuBar);
    history->setObjectName(QStringLiteral("historyMenu"));
    menuBar.insertMenu(before, history);
    // The menu bar is the parent of both the menu and this object and deletes them, so the caller
    // must not delete the returned reference.
    return *new HistoryMenu(*history, worker, appState, &menuBar, std::move(toMainWindow));
}

bool HistoryMenu::isLoaded() const
{
    return m_recent->isLoaded();
}

void HistoryMenu::clearHistory()
{
    // The write is handed over before the revision goes up, because the new revision makes
    // m_recent read again and that read should come after the clearing.
    m_worker.write(tr("Clear the history"), [](ModelContext& store) { HistoryList::clearViewed(store, std::nullopt); });
    m_appState.setHistoryRevision(m_appState.historyRevision() + 1);
}

void HistoryMenu::scheduleRebuild()
{
    // Later, not now: the change may come from inside one of the menu's own actions.
    if (!m_rebuildPending) {
        m_rebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            // Reset before rebuilding, so that a change arriving during the rebuild can schedule
            // another one.
            m_rebuildPending = false;
            rebuild();
        });
    }
}

void HistoryMenu::rebuild()
{
    // This deletes the actions the menu owns, which is why a rebuild must not run while one of
    // them is still being handled.
    m_menu.clear();
    // A history that could not be read is told, not shown as none nor as the entries read earlier;
    // one still being read is not shown as none either.
    static const std::vector<HistoryEntry> unknown;
    // Without a result yet, an empty list is used, so the loop and the Clear History test below
    // need no null check. The "Reading" case has to come before the empty() case, or an unfinished
    // read would be reported as no apps.
    const auto& recent = m_recent->rows() ? *m_recent->rows() : unknown;
    if (m_recent->failed()) {
        QAction* failure = m_menu.addAction(iconForSymbol("exclamationmark.triangle.fill"),
                                            menuItemText(m_recent->failureText(tr("Couldn't read the history: %1"))));
        failure->setObjectName(QStringLiteral("historyReadFailure"));
        failure->setEnabled(false);
    } else if (!m_recent->rows()) {
        m_menu.addAction(tr("Reading the history…"))->setEnabled(false);
    } else if (recent.empty()) {
        m_menu.addAction(tr("No Recently Viewed Apps"))->setEnabled(false);
    }
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // Each entry opens in the storefront it was viewed in.
        const HistoryEntry& entry = recent[i];
        // The action keeps its own copies of the app, country and platform, since the query may
        // replace its rows while the menu still holds this action.
        QAction* open = m_menu.addAction(
            menuItemText(QString::fromStdString(entry.app.trackName)), this,
            [this, app = entry.app, country = entry.country, platform = entry.platform] {
                onMainWindow([this, &app, &country, platform] { m_appState.setPendingApp(app, country, platform); });
            });
        // The shortcut follows the position, not the app: the newest entry has index 0, and with
        // the limit of 10 the last has 9.
        open->setShortcut(DesktopShortcuts::historyEntry(static_cast<int>(i)));
    }
    m_menu.addSeparator();
    QAction* showAll = m_menu.addAction(tr("Show All History"), this, [this] {
        onMainWindow([this] { m_appState.setSidebarSelection(SidebarItem::history); });
    });
    showAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QAction* clear = m_menu.addAction(tr("Clear History"), this, &HistoryMenu::clearHistory);
    // Also disabled during the first read, when the list used here is the empty one.
    clear->setEnabled(!recent.empty());
}

void HistoryMenu::onMainWindow(const std::function<void()>& change)
{
    if (m_toMainWindow) {
        m_toMainWindow();
    }
    // The change runs before this returns, so callers may capture their own variables by
    // reference.
    change();
}

} // namespace korvane
