#pragma once

#include "app/LiveQuery.h"
#include "views/history/HistoryList.h"

#include <QObject>
#include <vector>

class QMenu;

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

    HistoryMenu(QMenu& menu, StoreWorker& worker, AppState& appState, QObject* parent = nullptr);

    bool isLoaded() const;

    /// Clears the whole view history and tells the pages that show it.
    void clearHistory();

private:
    void scheduleRebuild();
    void rebuild();

    QMenu& m_menu;
    StoreWorker& m_worker;
    AppState& m_appState;
    LiveQuery<std::vector<HistoryEntry>>* m_recent;
    bool m_rebuildPending = false;
};

} // namespace korvane
