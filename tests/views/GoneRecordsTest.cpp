// A change aimed at a record that another window or session deleted or replaced meanwhile: told with the
// record's name, never dropped without a word, and the sheet or menu it came from says so; where the
// user's intent is plain it acts on the app and storefront. Writes of another session are seen when a
// page is entered.
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/StoreWorker.h"
#include "components/AddToCollectionMenu.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CollectionEntry.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/Predicate.h"
#include "platform/Store.h"
#include "support/AppRecord.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/alerts/AlertListModel.h"
#include "views/alerts/AlertsPage.h"
#include "views/collections/CollectionDetailView.h"
#include "views/collections/CollectionEntriesModel.h"
#include "views/collections/CollectionsPage.h"
#include "views/collections/EntryRowDelegate.h"
#include "views/collections/UnsavedNotesBar.h"
#include "views/search/SavedSearchesModel.h"
#include "views/search/SavedSearchesPage.h"
#include "views/shell/Destinations.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace korvane;
using namespace korvane::test;
using namespace Qt::StringLiterals;

namespace {

WatchedApp watchedNotes()
{
    WatchedApp watched = watchedRecord(1);
    watched.name = "Notes";
    return watched;
}

/// The reasons of the changes the window was told could not be saved.
QStringList toldReasons(const QSignalSpy& failed)
{
    QStringList reasons;
    for (const QList<QVariant>& report : failed) {
        reasons << report.at(1).toString();
    }
    return reasons;
}

/// The edits of a single stored row that another session may have removed meanwhile.
enum class RowEdit
{
    collectionNote,
    savedSearchRun,
};

} // namespace

Q_DECLARE_METATYPE(RowEdit)

class GoneRecordsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageHarness> m_harness;

    PageContext& context() { return *m_harness->context; }

    /// A change made by another session of Korvane on the same library: its connection tells this
    /// one's nothing.
    void elsewhere(const std::function<void(ModelContext&)>& change)
    {
        Store other = Store::open(m_harness->store->file());
        auto library = other.newContext();
        change(*library);
        library->save();
    }

    /// The watched app taken off and watched again by the other session: a new entry in its place.
    void rewatchElsewhere()
    {
        elsewhere([](ModelContext& library) {
            for (const WatchedApp& stored : library.fetch<WatchedApp>()) {
                library.remove(stored);
            }
            WatchedApp again = watchedNotes();
            library.insert(again);
        });
    }

    std::vector<WatchedApp> storedWatched() { return m_harness->store->newContext()->fetch<WatchedApp>(); }

    /// The menu of the watchlist's one row, once the page has read it.
    static std::unique_ptr<QMenu> rowMenu(WatchlistPage& page)
    {
        page.show();
        if (!QTest::qWaitFor([&page] { return page.model().watched().size() == 1; })) {
            return nullptr;
        }
        return std::unique_ptr<QMenu>(page.makeRowMenu(page.model().record(0).app, &page));
    }

    /// The row's Configure Alerts… sheet, opened from its menu.
    static AlertSettingsSheet* openAlertSheet(WatchlistPage& page)
    {
        const std::unique_ptr<QMenu> menu = rowMenu(page);
        if (!menu) {
            return nullptr;
        }
        actionNamed(*menu, u"Configure Alerts\u2026"_s)->trigger();
        return page.findChild<AlertSettingsSheet*>();
    }

private slots:

    void init()
    {
        m_harness = PageHarness::fresh("gone-records");
        auto library = m_harness->store->newContext();
        WatchedApp watched = watchedNotes();
        library->insert(watched);
        library->save();
    }

    void cleanup() { m_harness.reset(); }

    // Configure Alerts… on an entry replaced meanwhile: the switch's change is told as not saved, naming
    // the app, and the sheet then says the entry is gone and writes no target on Done.
    void theAlertSettingsOfAReplacedEntryTellIt()
    {
        WatchlistPage page(context());
        AlertSettingsSheet* sheet = openAlertSheet(page);
        QVERIFY(sheet != nullptr);

        rewatchElsewhere();
        QSignalSpy failed(&context().storeWorker, &StoreWorker::writeFailed);
        QCheckBox* rule = sheet->findChildren<QCheckBox*>().front();
        const bool stored = rule->isChecked();
        rule->click();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(toldReasons(failed), QStringList{u"\u201CNotes\u201D is no longer on your watchlist"_s});
        QTRY_VERIFY(sheet->isGone());
        // The switch whose change was not saved shows what was stored, not the change.
        QCOMPARE(rule->isChecked(), stored);
        QVERIFY(!rule->isEnabled());
        const auto* gone = sheet->findChild<QLabel*>(u"alertSettingsGone"_s);
        QVERIFY(gone != nullptr && gone->isVisibleTo(sheet));
        QCOMPARE(gone->text(), u"\u201CNotes\u201D is no longer on your watchlist."_s);

        // A target typed into the sheet of a gone entry lands on no other.
        sheet->findChild<QCheckBox*>(u"useTarget"_s)->setChecked(true);
        sheet->findChild<QLineEdit*>(u"targetPrice"_s)->setText(u"0.99"_s);
        sheet->done(QDialog::Accepted);
        context().storeWorker.waitForDone();
        QCOMPARE(storedWatched().size(), std::size_t(1));
        QCOMPARE(storedWatched().front().targetPrice, std::optional<double>());
    }

    // A sheet open while the entry goes is told by the rows that no longer hold it, before any change.
    void anOpenAlertSheetFollowsTheEntryGone()
    {
        WatchlistPage page(context());
        AlertSettingsSheet* sheet = openAlertSheet(page);
        QVERIFY(sheet != nullptr);
        rewatchElsewhere();
        context().storeWorker.lookForOutsideWrites();
        QTRY_VERIFY(sheet->isGone());
    }

    // Remove from Watchlist on a row whose entry was replaced takes the app off in its storefront.
    void removingAReplacedRowTakesTheAppOff()
    {
        WatchlistPage page(context());
        const std::unique_ptr<QMenu> menu = rowMenu(page);
        QVERIFY(menu != nullptr);
        rewatchElsewhere();
        QSignalSpy failed(&context().storeWorker, &StoreWorker::writeFailed);
        actionNamed(*menu, u"Remove from Watchlist"_s)->trigger();
        context().storeWorker.waitForDone();
        QVERIFY(storedWatched().empty());
        QCOMPARE(failed.count(), 0);
    }

    // Add to Collection on a collection deleted meanwhile is told, naming the collection.
    void addingToADeletedCollectionIsTold()
    {
        elsewhere([](ModelContext& library) {
            AppCollection games("Games", "folder");
            library.insert(games);
        });
        CollectionsLibrary& collections = context().collections;
        collections.reads().refresh();
        QTRY_COMPARE(collections.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t(1));
        QMenu menu;
        AddToCollectionMenu::fill(menu, appRecord(1, "Notes"), Platform::iphone, "us", collections, *m_harness->state);
        elsewhere([](ModelContext& library) {
            for (const AppCollection& stored : library.fetch<AppCollection>()) {
                library.remove(stored);
            }
        });
        QSignalSpy failed(&context().storeWorker, &StoreWorker::writeFailed);
        actionNamed(menu, u"Games"_s)->trigger();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.front().at(0).toString(), u"Add \u201CNotes\u201D to \u201CGames\u201D"_s);
        QCOMPARE(toldReasons(failed), QStringList{u"The collection \u201CGames\u201D no longer exists"_s});
        QCOMPARE(m_harness->store->newContext()->fetchCount<CollectionEntry>(), std::int64_t(0));
    }

    void anEditOfARowRemovedMeanwhileIsTold_data()
    {
        QTest::addColumn<RowEdit>("edit");
        QTest::addColumn<QString>("told");
        QTest::newRow("a note typed on a collection entry")
            << RowEdit::collectionNote
            << u"\u201CNotes\u201D is no longer in \u201CWork\u201D; the note wasn't saved"_s;
        QTest::newRow("a saved search run from its card")
            << RowEdit::savedSearchRun << u"The saved search \u201CMaps\u201D no longer exists"_s;
    }

    // An edit of a row another session removed is told as not saved, naming the row, never dropped as
    // if it had been saved; a note typed for it stays to be copied.
    void anEditOfARowRemovedMeanwhileIsTold()
    {
        QFETCH(RowEdit, edit);
        QFETCH(QString, told);
        QSignalSpy failed(&context().storeWorker, &StoreWorker::writeFailed);
        switch (edit) {
        case RowEdit::collectionNote: {
            elsewhere([](ModelContext& library) {
                AppCollection work("Work", "folder");
                library.insert(work);
                CollectionEntry entry(appRecord(1, "Notes"), Platform::iphone, "us", "");
                entry.collection = work.id;
                library.insert(entry);
            });
            CollectionsLibrary& collections = context().collections;
            collections.reads().refresh();
            QTRY_COMPARE(collections.collections().value_or(std::vector<FiledCollection>{}).size(), std::size_t(1));
            CollectionsPage page(context());
            page.resize(900, 600);
            page.show();
            QTRY_COMPARE(page.detail().model().rowCount(), 1);
            QListView& list = page.detail().list();
            const QModelIndex row = page.detail().model().index(0);
            const QRect note = EntryRowDelegate::geometry(list.visualRect(row), QString()).note.toAlignedRect();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, note.center());
            auto* editor = list.findChild<QPlainTextEdit*>(u"noteEditor"_s);
            QVERIFY(editor != nullptr);
            QTest::keyClicks(editor, u"Ask about the beta"_s);
            elsewhere([](ModelContext& library) {
                for (const CollectionEntry& stored : library.fetch<CollectionEntry>()) {
                    library.remove(stored);
                }
            });
            page.detail().saveNotes();
            QTRY_COMPARE(failed.count(), 1);
            auto* unsaved = page.detail().findChild<UnsavedNotesBar*>();
            QVERIFY(unsaved != nullptr);
            QTRY_VERIFY(unsaved->isVisibleTo(&page));
            QCOMPARE(unsaved->findChild<StoreFailureNote*>()->text(), told + u'.');
            QCOMPARE(unsaved->notesText(), u"Ask about the beta"_s);
            unsaved->copyButton().click();
            QCOMPARE(QGuiApplication::clipboard()->text(), u"Ask about the beta"_s);
            unsaved->dismissButton().click();
            QVERIFY(!unsaved->isVisibleTo(&page));
            break;
        }
        case RowEdit::savedSearchRun: {
            elsewhere([](ModelContext& library) {
                SavedSearch maps("Maps", "maps", Platform::iphone, "us", SortOrder::relevance, {});
                library.insert(maps);
            });
            SavedSearchesPage page(context());
            page.show();
            const auto savedRow = [&page]() -> int {
                for (int row = 0; row < page.model().rowCount(); ++row) {
                    if (page.model().savedSearch(row)) {
                        return row;
                    }
                }
                return -1;
            };
            QTRY_VERIFY(savedRow() >= 0);
            elsewhere([](ModelContext& library) {
                for (const SavedSearch& stored : library.fetch<SavedSearch>()) {
                    library.remove(stored);
                }
            });
            page.activate(savedRow());
            QTRY_COMPARE(failed.count(), 1);
            // The search runs all the same.
            QCOMPARE(m_harness->state->sidebarSelection(), SidebarItem::search);
            break;
        }
        }
        QCOMPARE(toldReasons(failed), QStringList{told});
    }

    // Mark All Read marks the alerts the page showed: one that came in since stays unread.
    void markAllReadMarksTheAlertsShown()
    {
        const auto alert = [](const char* name) {
            AlertRecord record;
            record.trackId = 1;
            record.country = "us";
            record.appName = name;
            record.kindRaw = "priceDrop";
            record.date = Date::now();
            return record;
        };
        elsewhere([&alert](ModelContext& library) {
            AlertRecord shown = alert("Shown");
            library.insert(shown);
        });
        AlertsPage page(context());
        page.show();
        QTRY_VERIFY(page.markAllReadButton().isEnabled());
        elsewhere([&alert](ModelContext& library) {
            AlertRecord later = alert("Later");
            library.insert(later);
        });
        page.markAllReadButton().click();
        context().storeWorker.waitForDone();
        const auto unread =
            m_harness->store->newContext()->fetch<AlertRecord>({Predicate::equal("isRead", false), {}, {}});
        QCOMPARE(unread.size(), std::size_t(1));
        QCOMPARE(unread.front().appName, std::string("Later"));
    }

    // Mark as Read on an alert cleared meanwhile is told, naming its app.
    void markingAClearedAlertIsTold()
    {
        elsewhere([](ModelContext& library) {
            AlertRecord record;
            record.trackId = 1;
            record.country = "us";
            record.appName = "Notes";
            record.kindRaw = "priceDrop";
            record.date = Date::now();
            library.insert(record);
        });
        AlertsPage page(context());
        page.show();
        QTRY_COMPARE(page.model().rowCount() > 0, true);
        AlertRecord shown;
        for (int row = 0; row < page.model().rowCount(); ++row) {
            if (!page.model().index(row).data(AlertListModel::IsHeaderRole).toBool()) {
                shown = page.model().record(row).record;
            }
        }
        std::unique_ptr<QMenu> menu(page.makeRowMenu(shown, &page));
        elsewhere([](ModelContext& library) {
            for (const AlertRecord& stored : library.fetch<AlertRecord>()) {
                library.remove(stored);
            }
        });
        QSignalSpy failed(&context().storeWorker, &StoreWorker::writeFailed);
        actionNamed(*menu, u"Mark as Read"_s)->trigger();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(toldReasons(failed), QStringList{u"The alert for \u201CNotes\u201D no longer exists"_s});
    }

    // The sidebar learns of another session's watchlist when a page is entered.
    void anotherSessionsWritesShowWhenAPageIsEntered()
    {
        RootView root(context(), Destinations::standard());
        QTRY_VERIFY(root.hasReadStore());
        QCOMPARE(root.badgeCount(SidebarItem::watchlist), 0);
        elsewhere([](ModelContext& library) {
            for (WatchedApp stored : library.fetch<WatchedApp>()) {
                stored.priceWhenAdded = 4.99;
                stored.currentPrice = 0.99;
                library.update(stored);
            }
        });
        QCoreApplication::processEvents();
        QCOMPARE(root.badgeCount(SidebarItem::watchlist), 0);
        root.selectItem(SidebarItem::alerts);
        QTRY_COMPARE(root.badgeCount(SidebarItem::watchlist), 1);
    }
};

KORVANE_QTEST_MAIN(GoneRecordsTest)
#include "GoneRecordsTest.moc"
