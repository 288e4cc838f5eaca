// The pages over the local library when a read of it fails: the failure with SQLite's reason where
// the records go, never the page's empty state, and Try Again that reads again.
#include "app/SidebarItem.h"
#include "components/ContentUnavailableView.h"
#include "components/LibraryReadFailureView.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/CachedApp.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/WatchedApp.h"
#include "platform/ModelContext.h"
#include "platform/SqliteConnection.h"
#include "support/AppRecord.h"
#include "support/FakeStore.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "views/history/HistoryMenu.h"
#include "views/menus/TrayMenu.h"
#include "views/settings/AboutView.h"
#include "views/shell/Destinations.h"
#include "views/shell/Page.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// How the library's file goes wrong for one table.
enum class LibraryDamage
{
    missingTable,
};

/// The damage done to one table of the store file while it lives; undone when it goes.
class DamagedTable
{
public:
    DamagedTable(std::filesystem::path file, std::string table)
        : m_file(std::move(file))
        , m_table(std::move(table))
    {
        rename(m_table, m_table + "_GONE");
    }

    ~DamagedTable() { rename(m_table + "_GONE", m_table); }

    DamagedTable(const DamagedTable&) = delete;
    DamagedTable& operator=(const DamagedTable&) = delete;

private:
    void rename(const std::string& from, const std::string& to)
    {
        SqliteConnection connection(m_file, SqliteConnection::Mode::readWrite);
        connection.execute("ALTER TABLE " + from + " RENAME TO " + to);
    }

    std::filesystem::path m_file;
    std::string m_table;
};

/// Every text the page shows: labels, buttons and the rows of its lists.
QStringList shownTexts(const QWidget& page)
{
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page)) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&page)) {
            texts << button->text();
        }
    }
    for (const QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
        if (view->isVisibleTo(&page) && view->model() != nullptr) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                texts << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
            }
        }
    }
    return texts;
}

bool showsText(const QWidget& page, const QString& text)
{
    const QStringList texts = shownTexts(page);
    return std::any_of(texts.begin(), texts.end(), [&text](const QString& shown) { return shown.contains(text); });
}

bool showsEmptyState(const QWidget& page)
{
    const auto views = page.findChildren<ContentUnavailableView*>();
    return std::any_of(views.begin(), views.end(),
                       [&page](const ContentUnavailableView* view) { return view->isVisibleTo(&page); });
}

/// The places too small for a note: menus and counts.
enum class SmallPlace
{
    trayMenu,
    historyMenu,
    aboutCounts,
};

} // namespace

Q_DECLARE_METATYPE(LibraryDamage)
Q_DECLARE_METATYPE(SmallPlace)

class LibraryReadFailuresTest : public QObject
{
    Q_OBJECT

    test::FakeStore m_fake;
    std::unique_ptr<test::PageHarness> m_harness;

    /// One record of each kind a page lists, named after the page.
    void storeOneOfEach()
    {
        ModelContext& store = m_harness->store->mainContext();
        WatchedApp watched = test::watchedRecord(1);
        watched.name = "Watched One";
        store.insert(watched);

        AlertRecord alert;
        alert.trackId = 1;
        alert.country = "us";
        alert.appName = "Alerted One";
        alert.kindRaw = "priceDrop";
        alert.date = Date::now();
        store.insert(alert);

        CachedApp viewed;
        viewed.trackId = 2;
        viewed.country = "us";
        viewed.name = "Viewed One";
        viewed.lastViewedAt = Date::now();
        store.insert(viewed);

        SavedSearch search;
        search.name = "Saved One";
        search.query = "notes";
        search.country = "us";
        search.createdAt = Date::now();
        store.insert(search);

        OwnedApp owned;
        owned.trackId = 3;
        owned.country = "us";
        owned.platformRaw = "mac";
        owned.name = "Owned One";
        owned.sourceRaw = "manual";
        owned.addedAt = Date::now();
        store.insert(owned);

        AppCollection collection("Collected One", "folder");
        store.insert(collection);
        store.save();
    }

private slots:

    void initTestCase() { test::PageHarness::useStoreAt(m_fake.baseUrl()); }

    void init()
    {
        m_harness = test::PageHarness::fresh("library-reads");
        storeOneOfEach();
    }

    void cleanup() { m_harness.reset(); }

    void aPageTellsALibraryItCannotReadAndReadsAgain_data()
    {
        QTest::addColumn<SidebarItem>("destination");
        QTest::addColumn<QString>("table");
        QTest::addColumn<LibraryDamage>("damage");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("emptyTexts");

        struct LibraryPage
        {
            const char* name;
            SidebarItem destination;
            QString table;
            QString stored;
            QStringList emptyTexts;
        };

        const LibraryPage pages[] = {
            {"watchlist",
             SidebarItem::watchlist,
             u"ZWATCHEDAPP"_s,
             u"Watched One"_s,
             {u"No Apps Watched"_s, u"Add Apps\u2026"_s, u"0 apps"_s}},
            {"collections", SidebarItem::collections, u"ZAPPCOLLECTION"_s, u"Collected One"_s, {u"No Collections"_s}},
            {"my apps",
             SidebarItem::myApps,
             u"ZOWNEDAPP"_s,
             u"Owned One"_s,
             {u"No Apps Yet"_s, u"No Matches"_s, u"0 apps"_s}},
            {"history", SidebarItem::history, u"ZCACHEDAPP"_s, u"Viewed One"_s, {u"No History Yet"_s, u"0 apps"_s}},
            {"saved searches",
             SidebarItem::savedSearches,
             u"ZSAVEDSEARCH"_s,
             u"Saved One"_s,
             {u"0 saved"_s, u"Run a search, set the filters"_s}},
            {"alerts",
             SidebarItem::alerts,
             u"ZALERTRECORD"_s,
             u"Alerted One"_s,
             {u"No Alerts Yet"_s, u"No Matching Alerts"_s}},
        };

        struct Damage
        {
            const char* name;
            LibraryDamage damage;
            QString reason;
        };

        const Damage damages[] = {
            {"a missing table", LibraryDamage::missingTable, u"no such table"_s},
        };
        for (const LibraryPage& page : pages) {
            for (const Damage& damage : damages) {
                QTest::addRow("%s, %s", page.name, damage.name) << page.destination << page.table << damage.damage
                                                                << damage.reason << page.stored << page.emptyTexts;
            }
        }
    }

    void aPageTellsALibraryItCannotReadAndReadsAgain()
    {
        QFETCH(SidebarItem, destination);
        QFETCH(QString, table);
        QFETCH(QString, reason);
        QFETCH(QString, stored);
        QFETCH(QStringList, emptyTexts);
        // The store makes the tables it misses when it opens: the table goes once it is open.
        auto damaged = std::make_unique<DamagedTable>(m_harness->store->file(), table.toStdString());

        std::unique_ptr<Page> page(Destinations::standard().row(destination).makePage(*m_harness->context));
        page->resize(900, 600);
        page->show();
        auto* failure = page->findChild<LibraryReadFailureView*>();
        QVERIFY(failure != nullptr);
        QTRY_VERIFY(failure->isVisibleTo(page.get()));
        QVERIFY2(failure->note().text().contains(reason), qPrintable(failure->note().text()));
        QVERIFY2(showsText(*page, failure->note().text()), "the failure is not shown");
        for (const QString& text : emptyTexts) {
            QVERIFY2(!showsText(*page, text), qPrintable(u"shows \u201C%1\u201D"_s.arg(text)));
        }
        QVERIFY(!showsEmptyState(*page));

        damaged.reset();
        QTest::mouseClick(&failure->note().retryButton(), Qt::LeftButton);
        QTRY_VERIFY2(showsText(*page, stored), qPrintable(shownTexts(*page).join(u" | "_s)));
        QVERIFY(!failure->isVisibleTo(page.get()));
    }

    void aMenuOrCountTellsALibraryItCannotRead_data()
    {
        QTest::addColumn<SmallPlace>("place");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("emptyTexts");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tray menu") << SmallPlace::trayMenu << u"ZWATCHEDAPP"_s
                                   << QStringList{u"No apps watched"_s, u"No price drops"_s} << u"No price drops"_s;
        QTest::newRow("history menu") << SmallPlace::historyMenu << u"ZCACHEDAPP"_s
                                      << QStringList{u"No Recently Viewed Apps"_s} << u"Viewed One"_s;
        QTest::newRow("about counts") << SmallPlace::aboutCounts << u"ZOWNEDAPP"_s << QStringList{u"0"_s} << QString();
    }

    // The tray and History menus say the read failed in a line of their own, and read again when
    // opened; About shows a dash for the count and why under the counts.
    void aMenuOrCountTellsALibraryItCannotRead()
    {
        QFETCH(SmallPlace, place);
        QFETCH(QString, table);
        QFETCH(QStringList, emptyTexts);
        QFETCH(QString, stored);
        // The store makes the tables it misses when it opens: the table goes once it is open.
        auto damaged = std::make_unique<DamagedTable>(m_harness->store->file(), table.toStdString());
        PageContext& context = *m_harness->context;

        QMenu menu;
        std::unique_ptr<QObject> owner;
        std::function<QStringList()> shown;
        switch (place) {
        case SmallPlace::trayMenu:
            owner = std::make_unique<TrayMenu>(menu, context.storeWorker, context.monitor, context.notifier,
                                               TrayMenu::Actions{[] {}, [] {},
                                                                 [] {
                                                                 }});
            shown = [&menu] {
                return test::actionTexts(menu);
            };
            break;
        case SmallPlace::historyMenu:
            owner = std::make_unique<HistoryMenu>(menu, context.storeWorker, *m_harness->state);
            shown = [&menu] {
                return test::actionTexts(menu);
            };
            break;
        case SmallPlace::aboutCounts: {
            auto about = std::make_unique<AboutView>(context);
            shown = [view = about.get()] {
                return QStringList{view->countText(3), view->failureText()};
            };
            owner = std::move(about);
            break;
        }
        }
        QTRY_VERIFY2(shown().join(u'\n').contains(u"no such table"_s), qPrintable(shown().join(u" | "_s)));
        for (const QString& text : emptyTexts) {
            QVERIFY2(!shown().contains(text), qPrintable(u"shows “%1”"_s.arg(text)));
        }

        if (stored.isEmpty()) {
            return;
        }
        damaged.reset();
        emit menu.aboutToShow();
        QTRY_VERIFY2(shown().contains(stored), qPrintable(shown().join(u" | "_s)));
    }
};

KORVANE_QTEST_MAIN(LibraryReadFailuresTest)
#include "LibraryReadFailuresTest.moc"
