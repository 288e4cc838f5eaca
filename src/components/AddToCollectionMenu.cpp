#include "components/AddToCollectionMenu.h"

#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/LiveQuery.h"
#include "components/IconTable.h"
#include "components/MenuItemText.h"
#include "components/ToolTipText.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

namespace korvane::AddToCollectionMenu {

namespace {

QString collectionMenuText(const char* source)
{
    return QCoreApplication::translate("AddToCollectionMenu", source);
}

} // namespace

void fill(QMenu& menu, const ITunesApp& app, Platform platform, const std::string& country,
          CollectionsLibrary& collections, AppState& appState)
{
    // Collections that could not be read are told, never offered as none; a new one can still be made.
    const auto& all = collections.collections();
    if (!all) {
        const LiveQueryBase& reads = collections.reads();
        const QString text = reads.failed() ? reads.failureText(collectionMenuText("Couldn't read the collections: %1"))
                                            : collectionMenuText("Reading the collections…");
        QAction* told = menu.addAction(iconForSymbol("exclamationmark.triangle"), menuItemText(text));
        told->setEnabled(false);
        told->setToolTip(toolTipText(text));
        menu.setToolTipsVisible(true);
        menu.addSeparator();
    }
    static const std::vector<FiledCollection> none;
    for (const FiledCollection& filed : all ? *all : none) {
        const bool filedThere = CollectionActions::contains(filed.entries, app.trackId, country);
        const RecordId id = filed.collection.id;
        QAction* item =
            menu.addAction(iconForSymbol(filedThere ? "checkmark.circle.fill" : filed.collection.symbolName),
                           menuItemText(QString::fromStdString(filed.collection.name)));
        // The mark is also the item's state, so that a screen reader tells which collections hold the app.
        item->setCheckable(true);
        item->setChecked(filedThere);
        QObject::connect(item, &QAction::triggered, &collections,
                         [&collections, app, platform, country, id, filedThere] {
                             if (filedThere) {
                                 collections.remove(id, app.trackId, country);
                             } else {
                                 collections.add(id, app, platform, country);
                             }
                         });
    }
    if (all && !all->empty()) {
        menu.addSeparator();
    }
    QAction* create = menu.addAction(iconForSymbol("folder.badge.plus"), collectionMenuText("New Collection…"));
    QObject::connect(create, &QAction::triggered, &appState, [&appState, app, platform, country] {
        appState.setCollectionPromptApp(app, RecordStorefront{country, platform});
    });
}

QMenu* addSubmenu(QMenu& menu, const ITunesApp& app, Platform platform, const std::string& country,
                  CollectionsLibrary& collections, AppState& appState)
{
    QMenu* submenu = menu.addMenu(iconForSymbol("folder"), collectionMenuText("Add to Collection"));
    fill(*submenu, app, platform, country, collections, appState);
    return submenu;
}

QToolButton* makeToolButton(std::function<void(QMenu&)> fill, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("addToCollectionMenu"));
    button->setText(collectionMenuText("Add to Collection"));
    button->setIcon(iconForSymbol("folder"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(collectionMenuText("Add to a collection"));
    button->setAccessibleName(button->text());
    auto* menu = new QMenu(button);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fill = std::move(fill)] {
        menu->clear();
        fill(*menu);
    });
    button->setMenu(menu);
    return button;
}

} // namespace korvane::AddToCollectionMenu
