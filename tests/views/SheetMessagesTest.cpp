// The messages a sheet wraps over several lines (a refusal, an explanation, the app a new collection
// takes) have the height their lines need, whatever the scale (this class also runs at 2x).
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/PageContext.h"
#include "app/Services.h"
#include "components/AddToCollectionMenu.h"
#include "platform/ModelContext.h"
#include "support/CutText.h"
#include "support/FakeStore.h"
#include "support/LocaleGuard.h"
#include "support/MenuActions.h"
#include "support/PageHarness.h"
#include "support/QtTestMain.h"
#include "support/TempXdg.h"
#include "support/WatchlistRowMenu.h"
#include "views/collections/CollectionNameDialog.h"
#include "views/collections/NewCollectionPrompt.h"
#include "views/shell/Destinations.h"
#include "views/watchlist/AlertSettingsSheet.h"
#include "views/watchlist/MoveStorefrontSheet.h"
#include "views/watchlist/WatchlistModel.h"
#include "views/watchlist/WatchlistPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace korvane;

namespace {

constexpr const char* kLongName = "Notes for Every Meeting Room of the House";

ITunesApp longNamedApp()
{
    ITunesApp app;
    app.trackId = 7;
    app.trackName = kLongName;
    app.price = 4.99;
    app.currency = "USD";
    app.sellerName = "Maker";
    return app;
}

} // namespace

class SheetMessagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::ScopedEnv> m_search;
    std::unique_ptr<test::ScopedEnv> m_pages;
    std::unique_ptr<test::PageHarness> m_harness;

    // The watchlist page with the app watched, and the named item of its row's menu chosen as a click
    // on the card's menu button does.
    std::unique_ptr<Page> watchlistChoosing(const QString& item)
    {
        WatchedApp entry(longNamedApp(), Platform::iphone, "us");
        entry.targetPrice = 4.99;
        m_harness->store->mainContext().insert(entry);
        m_harness->store->mainContext().save();
        std::unique_ptr<Page> page(Destinations::standard().row(SidebarItem::watchlist).makePage(*m_harness->context));
        page->show();
        auto* watchlist = qobject_cast<WatchlistPage*>(page.get());
        if (watchlist == nullptr || !QTest::qWaitFor([&] { return watchlist->model().rowCount() == 1; }) ||
            !test::chooseFromWatchlistRowMenu(*watchlist, entry.id, item)) {
            return nullptr;
        }
        return page;
    }

    // Configure Alerts, Done on a target that is no price: the sheet says so under the field.
    QDialog* alertSheetRefusingItsTarget(std::unique_ptr<Page>& page)
    {
        page = watchlistChoosing(QStringLiteral("Configure Alerts…"));
        // Held by a guard: a sheet that took the text as a price closes and deletes itself.
        QPointer<AlertSettingsSheet> sheet = page ? page->findChild<AlertSettingsSheet*>() : nullptr;
        if (sheet == nullptr) {
            return nullptr;
        }
        auto* target = sheet->findChild<QLineEdit*>("targetPrice");
        target->selectAll();
        target->insert(QStringLiteral("about five dollars"));
        QTest::keyClick(target, Qt::Key_Return);
        return sheet.data();
    }

    // Move to Storefront, Move to a storefront that does not sell the app: the sheet says so.
    QDialog* moveSheetRefusingItsStorefront(std::unique_ptr<Page>& page)
    {
        m_web->answer("/lookup", test::FakeReply::json(R"({"resultCount":0,"results":[]})"));
        page = watchlistChoosing(QStringLiteral("Move to Storefront…"));
        // Held by a guard: a sheet that moved the entry closes and deletes itself.
        QPointer<MoveStorefrontSheet> sheet = page ? page->findChild<MoveStorefrontSheet*>() : nullptr;
        if (sheet == nullptr) {
            return nullptr;
        }
        auto* picker = sheet->findChild<QComboBox*>("storefrontPicker");
        picker->setCurrentIndex(picker->findData(QStringLiteral("de")));
        sheet->findChild<QPushButton*>("moveButton")->click();
        if (!QTest::qWaitFor([&] { return sheet == nullptr || !sheet->errorMessage().isEmpty(); })) {
            return nullptr;
        }
        return sheet.data();
    }

    // New Collection from an app's Add to Collection menu: the prompt names the app it will take.
    QDialog* newCollectionPromptNamingItsApp(QWidget& window)
    {
        new NewCollectionPrompt(*m_harness->state, m_harness->context->collections, window);
        QMenu menu;
        AddToCollectionMenu::fill(menu, longNamedApp(), Platform::iphone, "us", m_harness->context->collections,
                                  *m_harness->state);
        test::actionNamed(menu, QStringLiteral("New Collection…"))->trigger();
        return window.findChild<CollectionNameDialog*>();
    }

private slots:

    void init()
    {
        m_web = std::make_unique<test::FakeStore>();
        m_search = std::make_unique<test::ScopedEnv>("KORVANE_SEARCH_URL", m_web->baseUrl());
        m_pages = std::make_unique<test::ScopedEnv>("KORVANE_WEB_URL", m_web->baseUrl());
        m_harness = test::PageHarness::fresh("sheet-messages");
    }

    void cleanup()
    {
        m_harness.reset();
        m_pages.reset();
        m_search.reset();
        m_web.reset();
    }

    void aWrappedMessageHasTheHeightOfItsLines_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
            for (const char* sheet : {"Configure Alerts", "Move to Storefront", "New Collection"}) {
                QTest::addRow("%s, %s", sheet, locale) << QString::fromLatin1(sheet) << QString::fromLatin1(locale);
            }
        }
    }

    void aWrappedMessageHasTheHeightOfItsLines()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, locale);
        const test::LocaleGuard region(locale.toStdString());
        std::unique_ptr<Page> page;
        QWidget window;
        window.resize(900, 700);
        window.show();
        QPointer<QDialog> shown;
        if (sheet == QLatin1String("Configure Alerts")) {
            shown = alertSheetRefusingItsTarget(page);
        } else if (sheet == QLatin1String("Move to Storefront")) {
            shown = moveSheetRefusingItsStorefront(page);
        } else {
            shown = newCollectionPromptNamingItsApp(window);
        }
        QVERIFY(shown != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shown, korvane::test::kUnhurriedWaitMs));
        // Under a window manager the sheet takes its new height when the manager has granted it.
        QTRY_VERIFY2(test::cutWrappedTexts(*shown).isEmpty(), qPrintable(test::cutWrappedTexts(*shown).join(u'\n')));
        // The message grows the sheet rather than pushing the buttons out of it.
        QTRY_COMPARE(shown->height(), shown->heightForWidth(shown->width()));
        shown->reject();
    }
};

KORVANE_QTEST_MAIN(SheetMessagesTest)
#include "SheetMessagesTest.moc"
