#pragma once

#include "models/WatchedApp.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace korvane {

class Notifier;
class StoreWorker;
class WatchlistMonitor;
template <class Rows>
class LiveQuery;

/// The tray menu's content: the largest price drops of the watchlist (at most 8), Check Prices Now,
/// when the last check ran, then Settings, Open and Quit. Built again whenever the watchlist or the
/// monitor changes, and as it opens. A drop's app name gives way ("…") where its row would be wider
/// than the screen the menu opens on, so that both prices show whole. Main thread.
class TrayMenu : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kDropLimit = 8;

    struct Actions
    {
        /// Brings the main window forward, else another open window; opens the main window only when
        /// no window is open.
        std::function<void()> open;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    TrayMenu(QMenu& menu, StoreWorker& worker, WatchlistMonitor& monitor, Notifier& notifier, Actions actions,
             QObject* parent = nullptr);

    /// "Some App — $4.99 → $1.99": both prices in one format, the currency's in the user's locale.
    static QString dropText(const WatchedApp& app);

    /// The app's name, with its storefront's when another of the shown drops is of the same app.
    static QString dropName(const WatchedApp& app, const std::vector<WatchedApp>& shown);

    /// True once the watchlist was read.
    bool isLoaded() const;

private:
    struct DropRow
    {
        QAction* action;
        QString name;
        QString wasPrice;
        QString nowPrice;
    };

    static QString dropText(const QString& name, const QString& wasPrice, const QString& nowPrice);

    void scheduleRebuild();
    void rebuild();
    void fitToScreen(const std::vector<DropRow>& rows);

    QMenu& m_menu;
    WatchlistMonitor& m_monitor;
    Notifier& m_notifier;
    Actions m_actions;
    LiveQuery<std::vector<WatchedApp>>* m_watched;
    bool m_rebuildPending = false;
};

} // namespace korvane
