#include "views/menus/TrayMenu.h"

#include "app/DesktopTexts.h"
#include "app/LiveQuery.h"
#include "app/Notifier.h"
#include "app/WatchlistMonitor.h"
#include "components/Formatters.h"
#include "components/MenuItemText.h"
#include "models/WatchlistDrops.h"
#include "platform/ModelContext.h"

#include <QMenu>
#include <QTimer>

namespace korvane {

TrayMenu::TrayMenu(QMenu& menu, StoreWorker& worker, WatchlistMonitor& monitor, Notifier& notifier, Actions actions,
                   QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_monitor(monitor)
    , m_notifier(notifier)
    , m_actions(std::move(actions))
    , m_watched(new LiveQuery<std::vector<WatchedApp>>(
          worker, modelNames<WatchedApp>(), [](ModelContext& store) { return store.fetch<WatchedApp>(); }, this))
{
    connect(m_watched, &LiveQueryBase::changed, this, &TrayMenu::scheduleRebuild);
    connect(&m_monitor, &WatchlistMonitor::isRefreshingChanged, this, &TrayMenu::scheduleRebuild);
    connect(&m_monitor, &WatchlistMonitor::lastRefreshChanged, this, &TrayMenu::scheduleRebuild);
    // The relative time of the last check is worded anew each time the menu opens.
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayMenu::rebuild);
    rebuild();
}

QString TrayMenu::dropText(const WatchedApp& app)
{
    return tr("%1 \u2014 %2 \u2192 %3")
        .arg(QString::fromStdString(app.name), QString::fromStdString(app.formatPrice(app.priceWhenAdded)),
             QString::fromStdString(app.currentPriceText()));
}

bool TrayMenu::isLoaded() const
{
    return m_watched->isLoaded();
}

void TrayMenu::scheduleRebuild()
{
    // Later, not now: a change may come from inside one of the menu's own actions (Check Prices Now),
    // which must not be deleted while it runs.
    if (!m_rebuildPending) {
        m_rebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            m_rebuildPending = false;
            rebuild();
        });
    }
}

void TrayMenu::rebuild()
{
    m_menu.clear();
    const auto& watched = m_watched->rows();
    const auto drops = WatchlistDrops::largest(watched, kDropLimit);
    if (!drops.empty()) {
        m_menu.addSection(tr("Price Drops"));
        for (const WatchedApp& app : drops) {
            const auto trackId = app.trackId;
            m_menu.addAction(menuItemText(dropText(app)), this, [this, trackId] {
                // The main window answers as it does to a tapped price-alert notification.
                m_notifier.setPendingTrackId(trackId);
                m_actions.open();
            });
        }
    } else {
        m_menu.addAction(watched.empty() ? tr("No apps watched") : tr("No price drops"))->setEnabled(false);
    }
    m_menu.addSeparator();
    const bool refreshing = m_monitor.isRefreshing();
    QAction* check = m_menu.addAction(refreshing ? tr("Checking Prices…") : tr("Check Prices Now"), this,
                                      [this] { m_monitor.refresh(); });
    check->setObjectName(QStringLiteral("checkPricesNow"));
    check->setEnabled(!refreshing && !watched.empty());
    if (const auto& last = m_monitor.lastRefresh()) {
        m_menu.addAction(tr("Last checked %1").arg(Formatters::namedRelativeTime(*last)))->setEnabled(false);
    }
    m_menu.addSeparator();
    QAction* settings =
        m_menu.addAction(DesktopTexts::text(DesktopTexts::kTraySettings), this, [this] { m_actions.showSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_menu.addAction(DesktopTexts::text(DesktopTexts::kTrayOpen), this, [this] { m_actions.open(); });
    QAction* quit = m_menu.addAction(DesktopTexts::text(DesktopTexts::kTrayQuit), this, [this] { m_actions.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace korvane
