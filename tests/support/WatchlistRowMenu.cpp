#include "support/WatchlistRowMenu.h"

#include "support/MenuActions.h"
#include "views/watchlist/WatchCardDelegate.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QListView>
#include <QMenu>
#include <QTest>
#include <algorithm>

namespace korvane::test {

bool chooseFromWatchlistRowMenu(WatchlistPage& page, RecordId entry, const QString& item)
{
    const auto& rows = page.model().records();
    const auto row = std::find_if(rows.begin(), rows.end(), [entry](const WatchRow& shown) {
        return shown.kind != WatchRow::Kind::header && shown.app.id == entry;
    });
    if (row == rows.end()) {
        return false;
    }
    QListView& list = page.list();
    const QModelIndex index = page.model().index(static_cast<int>(row - rows.begin()));
    list.scrollTo(index);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      WatchCardDelegate::menuButtonRect(list.visualRect(index)).center());
    QMenu* menu = nullptr;
    const auto opened = [&] {
        for (QMenu* shown : page.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            menu = shown->isVisible() ? shown : menu;
        }
        return menu != nullptr;
    };
    if (!QTest::qWaitFor(opened)) {
        return false;
    }
    QAction* action = actionNamed(*menu, item);
    if (action != nullptr) {
        action->trigger();
    }
    // As a click on the item would, which closes the menu (and so deletes it).
    menu->close();
    return action != nullptr;
}

} // namespace korvane::test
