#include "views/menus/TrayMenu.h"

#include "app/DesktopTexts.h"
#include "app/LiveQuery.h"
#include "app/Notifier.h"
#include "app/ShownText.h"
#include "app/WatchlistMonitor.h"
#include "components/Formatters.h"
#include "components/IconTable.h"
#include "components/ItemPainting.h"
#include "components/MenuItemText.h"
#include "components/ToolTipText.h"
#include "models/WatchlistDrops.h"
#include "platform/ModelContext.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace korvane {

namespace {

/// Times the menu is measured again after its names gave way.
constexpr int kFitPasses = 3;

/// The widest a line of the price check's failure is, in average characters.
constexpr int kFailureLineChars = 100;

} // namespace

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
    connect(&m_monitor, &WatchlistMonitor::lastErrorChanged, this, &TrayMenu::scheduleRebuild);
    // The relative time of the last check is worded anew each time the menu opens.
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayMenu::rebuild);
    // Opening the menu after a failed read reads again.
    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_watched->failed()) {
            m_watched->refresh();
        }
    });
    rebuild();
}

QString TrayMenu::dropText(const WatchedApp& app)
{
    return dropText(ShownText::lineFrom(app.name), QString::fromStdString(app.formatPrice(app.priceWhenAdded)),
                    QString::fromStdString(app.formatPrice(app.currentPrice)));
}

QString TrayMenu::dropName(const WatchedApp& app, const std::vector<WatchedApp>& shown)
{
    const QString name = ShownText::lineFrom(app.name);
    const bool twice = std::count_if(shown.begin(), shown.end(),
                                     [&app](const WatchedApp& other) { return other.trackId == app.trackId; }) > 1;
    return twice ? tr("%1 (%2)").arg(name, QString::fromStdString(app.storefront().name)) : name;
}

QString TrayMenu::dropText(const QString& name, const QString& wasPrice, const QString& nowPrice)
{
    return tr("%1 \u2014 %2 \u2192 %3").arg(name, wasPrice, nowPrice);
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
    static const std::vector<WatchedApp> unknown;
    const auto& watched = m_watched->rows() ? *m_watched->rows() : unknown;
    const auto drops = WatchlistDrops::largest(watched, kDropLimit);
    std::vector<DropRow> rows;
    if (m_watched->failed()) {
        // A watchlist that could not be read is neither empty nor without drops.
        const double room = QFontMetricsF(m_menu.font(), &m_menu).averageCharWidth() * kFailureLineChars;
        const QString failure = m_watched->failureText(tr("Couldn't read the watchlist: %1"));
        QAction* line = m_menu.addAction(iconForSymbol("exclamationmark.triangle.fill"),
                                         menuItemText(ItemPainting::elided(failure, m_menu.font(), room)));
        line->setObjectName(QStringLiteral("watchlistReadFailure"));
        line->setToolTip(toolTipText(failure));
        line->setEnabled(false);
    } else if (!drops.empty()) {
        m_menu.addSection(tr("Price Drops"));
        for (const WatchedApp& app : drops) {
            const QString name = dropName(app, drops);
            const QString wasPrice = QString::fromStdString(app.formatPrice(app.priceWhenAdded));
            const QString nowPrice = QString::fromStdString(app.formatPrice(app.currentPrice));
            QAction* action = m_menu.addAction(menuItemText(dropText(name, wasPrice, nowPrice)), this,
                                               [this, trackId = app.trackId, country = app.country] {
                                                   // The main window answers as it does to a tapped price-alert
                                                   // notification.
                                                   m_notifier.setPendingTrackId(trackId, country);
                                                   m_actions.open();
                                               });
            rows.push_back({action, name, wasPrice, nowPrice});
        }
    } else if (!m_watched->rows()) {
        // Not read yet: neither empty nor without drops either.
        m_menu.addAction(tr("Reading the watchlist…"))->setEnabled(false);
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
        const QString checked = tr("Last checked %1").arg(Formatters::namedRelativeTime(*last));
        const auto& unchecked = m_monitor.lastRefreshUnchecked();
        m_menu.addAction(unchecked ? QStringLiteral("%1 (%2)").arg(checked, *unchecked) : checked)->setEnabled(false);
    }
    // What the last check could not find out, under the time of the last one that got answers: a
    // line a sentence, each stopping short of widening the menu past a screen.
    if (const auto& failure = m_monitor.lastError()) {
        const double room = QFontMetricsF(m_menu.font(), &m_menu).averageCharWidth() * kFailureLineChars;
        bool first = true;
        for (const QString& sentence : QString::fromStdString(*failure).split(QLatin1Char('\n'))) {
            QAction* line = m_menu.addAction(menuItemText(ItemPainting::elided(sentence, m_menu.font(), room)));
            if (first) {
                line->setIcon(iconForSymbol("exclamationmark.triangle.fill"));
                first = false;
            }
            line->setObjectName(QStringLiteral("priceCheckFailure"));
            line->setEnabled(false);
        }
    }
    m_menu.addSeparator();
    QAction* settings =
        m_menu.addAction(DesktopTexts::text(DesktopTexts::kTraySettings), this, [this] { m_actions.showSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_menu.addAction(DesktopTexts::text(DesktopTexts::kTrayOpen), this, [this] { m_actions.open(); });
    QAction* quit = m_menu.addAction(DesktopTexts::text(DesktopTexts::kTrayQuit), this, [this] { m_actions.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    fitToScreen(rows);
}

void TrayMenu::fitToScreen(const std::vector<DropRow>& rows)
{
    const QScreen* screen = m_menu.screen();
    if (rows.empty() || screen == nullptr) {
        return;
    }
    // The menu's own measure gives its width (its frame and margins, the shortcut column beside the
    // texts); taken again after each shortening, which may leave a rounding too much.
    m_menu.ensurePolished();
    const QFontMetricsF metrics(m_menu.font(), &m_menu);
    std::vector<double> widths;
    for (const DropRow& row : rows) {
        widths.push_back(metrics.horizontalAdvance(dropText(row.name, row.wasPrice, row.nowPrice)));
    }
    const int room = screen->availableGeometry().width();
    for (int pass = 0; pass < kFitPasses; ++pass) {
        const int excess = m_menu.sizeHint().width() - room;
        if (excess <= 0) {
            return;
        }
        const double textRoom = *std::max_element(widths.begin(), widths.end()) - excess;
        bool shortened = false;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const DropRow& row = rows[index];
            if (widths[index] <= textRoom) {
                continue;
            }
            const double prices = metrics.horizontalAdvance(dropText(QString(), row.wasPrice, row.nowPrice));
            QString name = ItemPainting::elided(row.name, m_menu.font(), std::max(0.0, textRoom - prices));
            if (name.isEmpty()) {
                name = QStringLiteral("\u2026");
            }
            const QString text = dropText(name, row.wasPrice, row.nowPrice);
            const double width = metrics.horizontalAdvance(text);
            if (width < widths[index]) {
                widths[index] = width;
                row.action->setText(menuItemText(text));
                shortened = true;
            }
        }
        if (!shortened) {
            return;
        }
    }
}

} // namespace korvane
