#include "support/WatchlistRowMenu.h"

#include "support/MenuActions.h"
#include "support/QtTestMain.h"
#include "views/watchlist/WatchCardDelegate.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QListView>
#include <QMenu>
#include <QTest>
#include <algorithm>

namespace korvane::test {

namespace {

// Opens the card's menu as its button does; null when it did not show.
QMenu* openRowMenu(WatchlistPage& page, const QModelIndex& index)
{
    QListView& list = page.list();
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
    return QTest::qWaitFor(opened) ? menu : nullptr;
}

} // namespace

bool chooseFromWatchlistRowMenu(WatchlistPage& page, RecordId entry, const QString& item)
{
    const auto& rows = page.model().records();
    const auto row = std::find_if(rows.begin(), rows.end(), [entry](const WatchRow& shown) {
        return shown.kind != WatchRow::Kind::header && shown.app.id == entry;
    });
    if (row == rows.end()) {
        return false;
    }
    const QModelIndex index = page.model().index(static_cast<int>(row - rows.begin()));
    // An item that follows a read of the store (My Apps) is out of use until that read is in, and
    // triggering it then does nothing: the menu is opened again until the item is in use.
    bool chosen = false;
    const auto choose = [&] {
        QMenu* menu = openRowMenu(page, index);
        if (menu == nullptr) {
            return false;
        }
        QAction* action = actionNamed(*menu, item);
        if (action != nullptr && action->isEnabled()) {
            action->trigger();
            chosen = true;
        }
        // As a click on the item would, which closes the menu (and so deletes it).
        menu->close();
        return chosen || action == nullptr;
    };
    return QTest::qWaitFor(choose, kUnhurriedWaitMs) && chosen;
}

} // namespace korvane::test
