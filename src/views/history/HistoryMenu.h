#pragma once

#include "app/LiveQuery.h"
#include "views/history/HistoryList.h"

#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace korvane {

class AppState;
class StoreWorker;

/// The History menu of the menu bar: the ten most recently viewed apps with their shortcuts, Show
/// All History and Clear History. It reads again whenever the view history changes. Main thread.
class HistoryMenu : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLimit = 10;

    /// `toMainWindow`, when given, runs before an entry or Show All History changes what the main
    /// window shows: a window other than the main one brings that one forward first.
    HistoryMenu(QMenu& menu, StoreWorker& worker, AppState& appState, QObject* parent = nullptr,
                std::function<void()> toMainWindow = {});

    /// Adds the "History" menu to `menuBar` before `before` (last when none), kept filled by a
    /// HistoryMenu that the bar owns.
    static HistoryMenu& addTo(QMenuBar& menuBar, QAction* before, StoreWorker& worker, AppState& appState,
                              std::function<void()> toMainWindow = {});

    bool isLoaded() const;

    /// Clears the whole view history and tells the pages that show it.
    void clearHistory();

private:
    void scheduleRebuild();
    void rebuild();
    /// Runs `change` after bringing the main window forward, when this menu is not the main window's.
    void onMainWindow(const std::function<void()>& change);

    QMenu& m_menu;
    StoreWorker& m_worker;
    AppState& m_appState;
    std::function<void()> m_toMainWindow;
    LiveQuery<std::vector<HistoryEntry>>* m_recent;
    bool m_rebuildPending = false;
};

} // namespace korvane
