// Where the keyboard lands, in the main window the application builds, when the control it is on hides,
// goes out of use or is made anew as its work answers (Try Again, pressed from the keyboard, above
// all): on what the control was for, or the page's first control (Back, for a page left with none),
// with its ring; never on a control that removes, deletes or takes an app off a list, and never on
// nothing. Keys that move through a list keep the keyboard there.
#include "app/AppState.h"
#include "app/CollectionsLibrary.h"
#include "app/CompareEntry.h"
#include "app/KorvaneApp.h"
#include "app/PriceSeedService.h"
#include "app/Services.h"
#include "app/SharedClients.h"
#include "app/WatchlistMonitor.h"
#include "components/AppResultsView.h"
#include "components/ClearFieldButton.h"
#include "components/FilterBar.h"
#include "components/StoreFailureNote.h"
#include "models/AlertRecord.h"
#include "models/AppCollection.h"
#include "models/AppFilters.h"
#include "models/ChartSnapshot.h"
#include "models/CollectionEntry.h"
#include "models/DetailLayout.h"
#include "models/DeveloperRef.h"
#include "models/OwnedApp.h"
#include "models/SavedSearch.h"
#include "models/SeedManifest.h"
#include "models/WatchedApp.h"
#include "platform/AppPaths.h"
#include "platform/ModelContext.h"
#include "platform/SettingsKeys.h"
#include "platform/Store.h"
#include "platform/UserDefaults.h"
#include "services/ChartPages.h"
#include "services/DataStore.h"
#include "support/AppRecord.h"
#include "support/BrokenLibrary.h"
#include "support/FakeStore.h"
#include "support/FirstRunSheets.h"
#include "support/Fixtures.h"
#include "support/PageHarness.h"
#include "support/PriceDataHost.h"
#include "support/QtTestMain.h"
#include "support/RowFolders.h"
#include "support/StoreFailures.h"
#include "support/TabWalk.h"
#include "support/TempXdg.h"
#include "views/charts/ChartsPage.h"
#include "views/deals/DealsPage.h"
#include "views/deals/DealsToolbar.h"
#include "views/detail/AppDetailPage.h"
#include "views/detail/sections/StorefrontComparisonSection.h"
#include "views/detail/sections/StorefrontPriceGrid.h"
#include "views/developer/DeveloperPage.h"
#include "views/myapps/MyAppsFilterBar.h"
#include "views/myapps/MyAppsPage.h"
#include "views/reviews/AllReviewsPage.h"
#include "views/search/QuickSearchPalette.h"
#include "views/search/SearchField.h"
#include "views/search/SearchPage.h"
#include "views/search/SearchPipeline.h"
#include "views/shell/Destinations.h"
#include "views/shell/MainWindow.h"
#include "views/shell/NavigationStack.h"
#include "views/shell/QuickSearchOverlay.h"
#include "views/shell/RootView.h"
#include "views/shell/SidebarList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

using namespace korvane;
using namespace Qt::StringLiterals;

namespace {

/// The places where the keyboard's control hides, goes out of use or is made anew, each failing the
/// way a user meets it.
enum class KeyPlace
{
    compareCatalog,
    appPageCatalog,
    appPageStories,
    appPageBundles,
    appPageMoreBy,
    priceByStorefront,
    priceByStorefrontCompare,
    watchlistPriceCheck,
    alertsPriceCheck,
    chartStoredEarlier,
    developerOtherStorefront,
    developerNoApps,
    moreReviews,
    macSearchIOSApps,
    myAppsUpdateCheck,
    dealsDetails,
    dealsFullFailure,
    addAppsSearch,
    savedSearchesRead,
    historyRead,
    collectionsRead,
    watchlistRead,
    myAppsRead,
    alertsRead,
};

const std::string kKeysCatalogApps = "/api/apps/v1/catalog/us/apps";
const std::string kKeysReviews = "/api/apps/v1/catalog/us/apps/7/reviews";
const std::string kKeysEditorial = "/api/apps/v1/editorial/us/editorial-items";
const std::string kKeysBundles = "/api/apps/v1/catalog/us/app-bundles";
const QString kTryAgainText = u"Try Again"_s;

std::string keysCatalogApp(std::int64_t id)
{
    return kKeysCatalogApps + "/" + std::to_string(id);
}

/// A catalog answer with a rating and no purchases.
test::FakeReply catalogAnswer(std::int64_t id)
{
    return test::FakeReply::json(R"({"data":[{"id":")" + std::to_string(id) +
                                 R"(","type":"apps","attributes":{"userRating":{"value":4.5,"ratingCount":1234}},)"
                                 R"("relationships":{"top-in-apps":{"data":[]}}}]})");
}

std::string lookupApp(const std::string& id, const std::string& kind)
{
    return R"({"trackId":)" + id + R"(,"trackName":"App )" + id + R"(","kind":")" + kind +
           R"(","artistId":9,"artistName":"Foo Labs","price":0.99,"formattedPrice":"$0.99","currency":"USD",)"
           R"("description":"A calm place to write."})";
}

/// The lookup service's answer for every id asked, each of `kind`; a developer's apps are `developerApps`.
test::FakeReply lookedUpAs(const test::RecordedRequest& request, const std::string& kind,
                           const std::string& developerApps = "101,102,103")
{
    std::string apps;
    const bool developer = !test::queryValue(request, "entity").empty();
    const std::string ids = developer ? developerApps : test::queryValue(request, "id");
    for (std::size_t start = 0; start < ids.size();) {
        const std::size_t end = std::min(ids.find(',', start), ids.size());
        apps += std::string(apps.empty() ? "" : ",") + lookupApp(ids.substr(start, end - start), kind);
        start = end + 1;
    }
    return test::FakeReply::json(R"({"resultCount":1,"results":[)" + apps + "]}");
}

test::FakeReply lookedUp(const test::RecordedRequest& request)
{
    return lookedUpAs(request, "software");
}

/// A search answer of two apps from `first` on, Mac apps or iPhone and iPad apps.
test::FakeReply searchFound(std::int64_t first, bool mac)
{
    std::string results;
    for (std::int64_t id = first; id < first + 2; ++id) {
        results += std::string(id == first ? "" : ",") + R"({"trackId":)" + std::to_string(id) +
                   R"(,"trackName":"App )" + std::to_string(id) + R"(","kind":")" +
                   (mac ? "mac-software" : "software") + R"(","price":0,"currency":"USD"})";
    }
    return test::FakeReply::json(R"({"resultCount":2,"results":[)" + results + "]}");
}

/// `count` reviews from `offset` on, with a next page.
test::FakeReply reviewsFrom(int offset, int count)
{
    std::string data;
    for (int n = offset; n < offset + count; ++n) {
        data += std::string(n == offset ? "" : ",") + R"({"id":"r)" + std::to_string(n) +
                R"(","attributes":{"date":"2024-03-05T14:22:10Z","rating":4,"title":"Title","review":"Body",)"
                R"("userName":"user","isEdited":false}})";
    }
    return test::FakeReply::json(R"({"next":"/v1/catalog/us/apps/7/reviews?offset=)" + std::to_string(offset + count) +
                                 R"(","data":[)" + data + "]}");
}

/// What has the keyboard, in a failure.
QString keyboardName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? u"nothing"_s : test::controlName(*focus);
}

/// A control whose press takes something away: what it says or is called tells so.
bool removes(const QWidget& control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    const QString said = control.objectName() + u' ' + control.accessibleName() + u' ' + control.toolTip() + u' ' +
                         (button != nullptr ? button->text() : QString());
    for (const QString& word : {u"remove"_s, u"delete"_s, u"clear"_s}) {
        if (said.contains(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool within(const QWidget* area, const QWidget& focus)
{
    return area != nullptr && (area == &focus || area->isAncestorOf(&focus));
}

/// Empty when the control looks otherwise with the keyboard than without (its ring, or the ring of
/// a list's current row); else what is missing.
QString ringFault(QWidget& control)
{
    const QImage focused = test::focusArea(control);
    control.clearFocus();
    const QImage unfocused = test::focusArea(control);
    control.setFocus(Qt::OtherFocusReason);
    return test::markBetween(focused, unfocused).marked > 0 ? QString()
                                                            : test::controlName(control) + u" shows no ring"_s;
}

/// Presses Tab, as a user does, until the keyboard is on `target()`; whether it got there.
bool tabTo(QWidget& window, const std::function<QAbstractButton*()>& target)
{
    for (int presses = 0; presses < 200; ++presses) {
        QAbstractButton* wanted = target();
        if (wanted != nullptr && QApplication::focusWidget() == wanted) {
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
    }
    return false;
}

/// The shown, enabled Try Again inside `area`; with `told`, the one whose note tells that.
QAbstractButton* tryAgainIn(const QWidget* area, const QString& told = {})
{
    if (area == nullptr) {
        return nullptr;
    }
    for (QAbstractButton* button : area->findChildren<QAbstractButton*>()) {
        if (button->text() != kTryAgainText || !button->isVisible() || !button->isEnabled()) {
            continue;
        }
        const auto* note = qobject_cast<const StoreFailureNote*>(button->parentWidget());
        if (told.isEmpty() || (note != nullptr && note->text().contains(told))) {
            return button;
        }
    }
    return nullptr;
}

/// How far the innermost scroll area round the page's controls is scrolled down.
int pageScroll(const QWidget& page)
{
    int down = 0;
    for (const QScrollArea* area : page.findChildren<QScrollArea*>()) {
        down = std::max(down, area->verticalScrollBar()->value());
    }
    return down;
}

/// Space on the control where the keyboard landed; the menu or dialog it opens is closed again.
void pressSpaceOn(QWidget& control)
{
    // A menu runs until it closes.
    QTimer::singleShot(0, &control, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    QTest::keyClick(&control, Qt::Key_Space);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(KeyPlace)
Q_DECLARE_METATYPE(SidebarItem)

class TryAgainKeyboardTest : public QObject
{
    Q_OBJECT

    test::RowFolders m_folders;
    // The published prices' address is read once per process: one host for the whole run.
    std::unique_ptr<test::FakeStore> m_priceData;
    std::unique_ptr<test::ScopedEnv> m_priceDataAddress;
    std::unique_ptr<test::FakeStore> m_web;
    std::unique_ptr<test::FailingTableReads> m_failingReads;
    std::unique_ptr<KorvaneApp> m_korvane;

    ModelContext& library() { return m_korvane->store().mainContext(); }

    MainWindow& mainWindow() { return m_korvane->openMainWindow(); }

    NavigationStack& stack() { return mainWindow().rootView().stack(); }

    /// What the library and Compare hold, kind by kind: none may lose any on a Space.
    std::vector<std::size_t> held()
    {
        ModelContext& store = library();
        return {m_korvane->appState().compareSelection().size(),
                store.fetch<WatchedApp>().size(),
                store.fetch<AlertRecord>().size(),
                store.fetch<OwnedApp>().size(),
                store.fetch<SavedSearch>().size(),
                store.fetch<AppCollection>().size(),
                store.fetch<CollectionEntry>().size()};
    }

    /// Every change asked for so far is in the store.
    void waitForWrites()
    {
        m_korvane->services().collections().waitForWrites();
        m_korvane->services().storeWorker().waitForDone();
    }

    /// The application with its main window active, over the library as it is now.
    void start()
    {
        m_korvane = std::make_unique<KorvaneApp>();
        MainWindow& window = mainWindow();
        window.resize(1100, 760);
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs);
    }

    static WatchedApp watchedApp(std::int64_t id, double whenAdded = 0.99)
    {
        WatchedApp watched(test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us");
        watched.priceWhenAdded = whenAdded;
        return watched;
    }

    void watch(std::int64_t id, double whenAdded = 0.99)
    {
        WatchedApp watched = watchedApp(id, whenAdded);
        library().insert(watched);
        library().save();
    }

    /// The destination as its shortcut shows it (the sidebar where it has none); its page.
    QWidget* showDestination(SidebarItem item)
    {
        const QKeySequence shortcut = Destinations::standard().row(item).shortcut;
        if (shortcut.isEmpty()) {
            m_korvane->appState().setSidebarSelection(item);
        } else {
            QWidget* focus = QApplication::focusWidget();
            QTest::keySequence(focus != nullptr ? focus : &mainWindow(), shortcut);
        }
        [[maybe_unused]] const bool shown =
            QTest::qWaitFor([this, item] { return m_korvane->appState().sidebarSelection() == item; });
        return stack().currentPage();
    }

    /// The page the value pushes, once it is on top.
    QWidget* push(const NavigationValue& value)
    {
        const std::size_t depth = stack().path().size();
        stack().push(value);
        [[maybe_unused]] const bool pushed = QTest::qWaitFor([this, depth] { return stack().path().size() > depth; });
        return stack().currentPage();
    }

    /// The app page of a Mac app whose every part the store answers, save what the row fails.
    AppDetailPage* openAppPage()
    {
        m_korvane->appState().setPlatform(Platform::mac);
        ITunesApp app = test::appRecord(101, "App 101", 0.99);
        app.kind = "mac-software";
        app.artistId = 9;
        app.artistName = "Foo Labs";
        app.description = "A calm place to write.";
        m_korvane->appState().setPendingApp(app);
        AppDetailPage* page = nullptr;
        [[maybe_unused]] const bool pushed =
            QTest::qWaitFor([&] { return (page = qobject_cast<AppDetailPage*>(stack().currentPage())) != nullptr; },
                            test::kUnhurriedWaitMs);
        return page;
    }

    /// Every part of app 101's page answered, the developer's other apps being `developerApps`.
    void answerAppPage(const std::string& developerApps = "101")
    {
        m_web->answerWith("/lookup", [developerApps](const test::RecordedRequest& request) {
            return lookedUpAs(request, "mac-software", developerApps);
        });
        m_web->answer(keysCatalogApp(101), test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
        m_web->answer(kKeysCatalogApps, test::FakeReply::json(R"({"data":[]})"));
        m_web->answer(kKeysEditorial, test::FakeReply::json(test::readOwnFixture("catalog/editorial.json")));
        m_web->answer(kKeysBundles, test::FakeReply::json(test::readOwnFixture("catalog/bundles.json")));
        m_web->answer("/us/app/id101", test::FakeReply::html(test::readOwnFixture("catalog/product-page.html")));
    }

    /// A place as the application builds it, in the main window.
    struct Opened
    {
        QPointer<QWidget> page;
        /// The Try Again of the row, or the control whose work makes it go.
        std::function<QAbstractButton*()> control;
        /// The store (or the library) answers from now on.
        std::function<void()> answerAgain;
        /// Whether the keyboard is where it must land; `controlArea` is the widget the control stood in.
        std::function<bool(const QWidget* controlArea, const QWidget& focus)> landed;
        QString where;
        /// The work the press started is done and shown.
        std::function<bool()> settled = [] {
            return true;
        };
    };

    /// Lands inside the page, on none of its removals.
    static std::function<bool(const QWidget*, const QWidget&)> onPage(QWidget* page)
    {
        const QPointer<QWidget> guarded = page;
        return [guarded](const QWidget*, const QWidget& focus) {
            return guarded != nullptr && guarded != &focus && guarded->isAncestorOf(&focus);
        };
    }

    /// Lands inside the page's section of that kind.
    template <class Section>
    static std::function<bool(const QWidget*, const QWidget&)> inSection(QWidget* page)
    {
        const QPointer<QWidget> guarded = page;
        return [guarded](const QWidget*, const QWidget& focus) {
            return guarded != nullptr && within(guarded->findChild<Section*>(), focus);
        };
    }

    /// Price by Storefront's comparison has gone on: its content made anew with a progress line, or
    /// its grid shown with the comparison run.
    static std::function<bool()> comparisonGoneOn(QWidget* page)
    {
        const QPointer<QWidget> guarded = page;
        auto seen = std::make_shared<std::vector<QPointer<QWidget>>>();
        const std::function<bool()> shown = comparisonShown(page);
        return [guarded, seen, shown] {
            auto* section = guarded != nullptr ? guarded->findChild<StorefrontComparisonSection*>() : nullptr;
            QWidget* progress = section != nullptr ? section->findChild<QWidget*>(u"comparisonProgress"_s) : nullptr;
            if (progress != nullptr && std::find(seen->begin(), seen->end(), progress) == seen->end()) {
                seen->emplace_back(progress);
            }
            return !seen->empty() || shown();
        };
    }

    /// Price by Storefront shows its grid, its comparison run.
    static std::function<bool()> comparisonShown(QWidget* page)
    {
        const QPointer<QWidget> guarded = page;
        return [guarded] {
            auto* section = guarded != nullptr ? guarded->findChild<StorefrontComparisonSection*>() : nullptr;
            auto* grid = section != nullptr ? section->findChild<StorefrontPriceGrid*>() : nullptr;
            return grid != nullptr && grid->isVisible() &&
                   section->findChild<QWidget*>(u"comparisonProgress"_s) == nullptr;
        };
    }

    static std::function<QAbstractButton*()> pageTryAgain(QWidget* page, const QString& told = {})
    {
        const QPointer<QWidget> guarded = page;
        return [guarded, told] {
            return tryAgainIn(guarded, told);
        };
    }

    /// A list page opened while the price check fails; asked again, the store answers. The keyboard
    /// belongs on the page's list, named `listName`, on a row of an app.
    Opened afterAFailedPriceCheck(SidebarItem destination, const QString& what, const QString& listName)
    {
        m_web->answerWith("/lookup", [](const test::RecordedRequest&) { return test::FakeReply::withStatus(400); });
        QWidget* page = showDestination(destination);
        m_korvane->services().monitor().refresh();
        Opened opened{page, pageTryAgain(page), {}, {}, what};
        opened.answerAgain = [this] {
            m_web->answerWith("/lookup", lookedUp);
            m_web->answer(kKeysCatalogApps, test::FakeReply::json(R"({"data":[]})"));
        };
        opened.landed = [listName](const QWidget*, const QWidget& focus) {
            return focus.objectName() == listName;
        };
        return opened;
    }

    /// A library page whose table cannot be read at first, then can.
    Opened afterAFailedRead(SidebarItem destination, const std::string& table)
    {
        {
            Store store = Store::open(AppPaths::storeFile());
            test::storeOneOfEach(store);
        }
        m_failingReads = std::make_unique<test::FailingTableReads>(AppPaths::storeFile(), table);
        // The price check records nothing (a write into the table fails, and its alert would take the
        // keyboard).
        m_web->answerWith("/lookup", [](const test::RecordedRequest&) { return test::FakeReply::withStatus(400); });
        start();
        QWidget* page = showDestination(destination);
        Opened opened{page, pageTryAgain(page, u"Couldn't read"_s), {}, onPage(page), u"a control of the page"_s};
        opened.answerAgain = [this] {
            m_failingReads.reset();
        };
        return opened;
    }

    Opened open(KeyPlace place)
    {
        const test::FakeReply failing = test::failingReply(test::StoreFailure::serverError);
        m_web->answerWith("/lookup", lookedUp);
        switch (place) {
        case KeyPlace::savedSearchesRead:
            return afterAFailedRead(SidebarItem::savedSearches, "ZSAVEDSEARCH");
        case KeyPlace::historyRead:
            return afterAFailedRead(SidebarItem::history, "ZCACHEDAPP");
        case KeyPlace::collectionsRead:
            return afterAFailedRead(SidebarItem::collections, "ZAPPCOLLECTION");
        case KeyPlace::watchlistRead:
            return afterAFailedRead(SidebarItem::watchlist, "ZWATCHEDAPP");
        case KeyPlace::myAppsRead:
            return afterAFailedRead(SidebarItem::myApps, "ZOWNEDAPP");
        case KeyPlace::alertsRead:
            return afterAFailedRead(SidebarItem::alerts, "ZALERTRECORD");
        default:
            break;
        }
        start();
        switch (place) {
        case KeyPlace::compareCatalog: {
            std::vector<CompareEntry> entries;
            for (std::int64_t id : {101, 102, 103}) {
                m_web->answer(keysCatalogApp(id), failing);
                entries.push_back({test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us"});
            }
            m_korvane->appState().setCompareSelection(entries);
            QWidget* page = showDestination(SidebarItem::compare);
            Opened opened{page, pageTryAgain(page), {}, {}, u"a column's name"_s};
            opened.answerAgain = [this] {
                for (std::int64_t id : {101, 102, 103}) {
                    m_web->answer(keysCatalogApp(id), catalogAnswer(id));
                }
            };
            // Export waits for the in-app purchases: the table's first column name takes the keyboard.
            const QPointer<QWidget> guarded = page;
            opened.landed = [guarded](const QWidget*, const QWidget& focus) {
                return guarded != nullptr && focus.objectName() == u"openCompareEntry"_s &&
                       within(guarded->findChild<QWidget*>(u"compareGrid"_s), focus);
            };
            opened.settled = [guarded] {
                auto* exporting = guarded != nullptr ? guarded->findChild<QWidget*>(u"exportComparison"_s) : nullptr;
                return exporting != nullptr && exporting->isEnabled();
            };
            return opened;
        }
        case KeyPlace::appPageCatalog:
        case KeyPlace::appPageStories:
        case KeyPlace::appPageBundles:
        case KeyPlace::appPageMoreBy: {
            // Watched: the page's Watch button would take it off the watchlist.
            watch(101);
            answerAppPage("101,102");
            const std::map<KeyPlace, std::pair<QString, std::function<void()>>> failingParts = {
                {KeyPlace::appPageCatalog,
                 {u"Couldn't load the recent reviews."_s,
                  [this, failing] {
                      m_web->answer(keysCatalogApp(101), failing);
                  }}},
                {KeyPlace::appPageStories,
                 {u"Couldn't load the stories."_s,
                  [this, failing] {
                      m_web->answer(kKeysEditorial, failing);
                  }}},
                {KeyPlace::appPageBundles,
                 {u"Couldn't load the bundles"_s,
                  [this, failing] {
                      m_web->answer(kKeysBundles, failing);
                  }}},
                {KeyPlace::appPageMoreBy,
                 {u"Couldn't load the developer's other apps."_s,
                  [this, failing] {
                      m_web->answerWith("/lookup", [failing](const test::RecordedRequest& request) {
                          return test::queryValue(request, "entity").empty() ? lookedUpAs(request, "mac-software")
                                                                             : failing;
                      });
                  }}},
            };
            const auto& [told, fail] = failingParts.at(place);
            fail();
            QWidget* page = openAppPage();
            Opened opened{page, pageTryAgain(page, told), {}, {}, u"the section of the note"_s};
            if (place == KeyPlace::appPageCatalog) {
                // The section the note stood in, which may be made anew with the answer.
                opened.answerAgain = [this] {
                    m_web->answer(keysCatalogApp(101),
                                  test::FakeReply::json(test::readOwnFixture("catalog/enrichment.json")));
                };
                opened.landed = [](const QWidget* noteArea, const QWidget& focus) {
                    return noteArea != nullptr && within(noteArea->parentWidget(), focus);
                };
                return opened;
            }
            // Answered with nothing to show: the section keeps no control.
            opened.answerAgain = [this] {
                answerAppPage("101");
                m_web->answer(kKeysEditorial, test::FakeReply::json(R"({"data":[]})"));
                m_web->answer(kKeysBundles, test::FakeReply::json(R"({"data":[]})"));
            };
            opened.landed = onPage(page);
            opened.where = u"a control of the page"_s;
            return opened;
        }
        case KeyPlace::priceByStorefrontCompare: {
            // Every storefront answers; the link hides as the comparison starts.
            m_korvane->defaults().set(SettingsKeys::detailSectionLayout.key,
                                      DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                                   {DetailSection::moreByDeveloper, DetailSection::bundles})
                                          .encoded());
            watch(101);
            answerAppPage();
            QWidget* page = openAppPage();
            const QPointer<QWidget> guarded = page;
            Opened opened{page,
                          [guarded]() -> QAbstractButton* {
                              return guarded != nullptr ? guarded->findChild<QAbstractButton*>(u"compareStorefronts"_s)
                                                        : nullptr;
                          },
                          [] {}, inSection<StorefrontComparisonSection>(page), u"Price by Storefront"_s};
            opened.settled = comparisonShown(page);
            return opened;
        }
        case KeyPlace::priceByStorefront: {
            // The comparison's lookups and the retries of one fill the lookup service's window: the
            // sections that look other apps up stay hidden.
            m_korvane->defaults().set(SettingsKeys::detailSectionLayout.key,
                                      DetailLayout({kAllDetailSections.begin(), kAllDetailSections.end()},
                                                   {DetailSection::moreByDeveloper, DetailSection::bundles})
                                          .encoded());
            watch(101);
            answerAppPage();
            QWidget* page = openAppPage();
            Opened opened{page,
                          pageTryAgain(page, u"Couldn't check"_s),
                          {},
                          inSection<StorefrontComparisonSection>(page),
                          u"Price by Storefront"_s};
            // Asked again, the failed storefronts wait for the lookup service's window.
            opened.settled = comparisonGoneOn(page);
            // The United Kingdom fails the first comparison.
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "country") == "gb" ? failing
                                                                    : lookedUpAs(request, "mac-software", "101");
            });
            QPointer<QWidget> guarded = page;
            const auto compare = [guarded] {
                return guarded != nullptr ? guarded->findChild<QAbstractButton*>(u"compareStorefronts"_s) : nullptr;
            };
            if (QTest::qWaitFor([&compare] { return compare() != nullptr && compare()->isVisible(); },
                                test::kUnhurriedWaitMs) &&
                tabTo(mainWindow(), compare)) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            }
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", [](const test::RecordedRequest& request) {
                    return lookedUpAs(request, "mac-software", "101");
                });
            };
            return opened;
        }
        case KeyPlace::watchlistPriceCheck: {
            // A drop heads the list with "Price Drops".
            watch(77, 4.99);
            return afterAFailedPriceCheck(SidebarItem::watchlist, u"an app of the watchlist"_s, u"watchlistList"_s);
        }
        case KeyPlace::alertsPriceCheck: {
            watch(77);
            AlertRecord alert;
            alert.trackId = 77;
            alert.country = "us";
            alert.appName = "App 77";
            alert.kindRaw = "priceDrop";
            alert.date = Date::now();
            library().insert(alert);
            library().save();
            // "Today" heads the list.
            return afterAFailedPriceCheck(SidebarItem::alerts, u"an alert"_s, u"alertsList"_s);
        }
        case KeyPlace::developerOtherStorefront: {
            // The developer's apps on the United States storefront; the United Kingdom's fail.
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "country") == "gb" ? failing : lookedUp(request);
            });
            auto* page = qobject_cast<DeveloperPage*>(push(DeveloperRef{9, "Foo Labs"}));
            Opened opened{page, pageTryAgain(page), {}, {}, u"the developer's apps"_s};
            if (page != nullptr &&
                QTest::qWaitFor(
                    [page] { return page->content() == DeveloperPage::Content::list && !page->loader().isLoading(); },
                    test::kUnhurriedWaitMs)) {
                m_korvane->appState().setCountry("gb");
            }
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(page->findChild<AppResultsView*>(), focus);
            };
            return opened;
        }
        case KeyPlace::developerNoApps: {
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest&) { return failing; });
            QWidget* page = push(DeveloperRef{9, "Foo Labs"});
            // Answered with no apps, the page keeps no control: Back, before it.
            Opened opened{page, pageTryAgain(page), {}, {}, u"Back"_s};
            opened.answerAgain = [this] {
                m_web->answer("/lookup", test::FakeReply::json(R"({"resultCount":0,"results":[]})"));
            };
            opened.landed = [](const QWidget*, const QWidget& focus) {
                return focus.objectName() == u"backButton"_s;
            };
            return opened;
        }
        case KeyPlace::chartStoredEarlier: {
            m_korvane->appState().setCountry("us");
            m_korvane->appState().setPlatform(Platform::iphone);
            DataStore& dataStore = *m_korvane->services().clients().dataStore;
            dataStore.recordApps({test::appRecord(4, "Four")}, "us");
            dataStore.saveChartCache(chartKey(Platform::iphone, ChartType::topFree, "us", 0), {4});
            m_web->answerPrefix("/us/iphone/charts/", failing);
            m_web->answerPrefix("/us/rss/", failing);
            auto* page = qobject_cast<ChartsPage*>(showDestination(SidebarItem::charts));
            // The page may have read the chart before it was stored: once that load has ended (a refresh
            // meanwhile would be taken for it), View › Refresh reads it again.
            // A load or a window that never settles shows as the row's own failure below.
            static_cast<void>(QTest::qWaitFor(
                [page] { return page == nullptr || (!page->loader().isLoading() && !page->loader().isReadingStore()); },
                test::kUnhurriedWaitMs));
            static_cast<void>(QTest::qWaitForWindowActive(&mainWindow(), test::kUnhurriedWaitMs));
            QWidget* keyed = QApplication::focusWidget();
            QTest::keyClick(keyed != nullptr ? keyed : &mainWindow(), Qt::Key_R, Qt::ControlModifier);
            // The stored list's own Try Again: the page's error view, shown until the refresh has read the
            // stored list, has one too.
            Opened opened{page, pageTryAgain(page, u"stored earlier"_s), {}, {}, u"the chart"_s};
            opened.answerAgain = [this] {
                m_web->answer("/us/iphone/charts/36", test::FakeReply::html(test::chartPage("top-free", {7, 8})));
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->results(), focus);
            };
            return opened;
        }
        case KeyPlace::moreReviews: {
            m_web->answerWith(kKeysReviews, [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "offset") == "0" ? reviewsFrom(0, AllReviewsPage::kPageSize) : failing;
            });
            auto* page = qobject_cast<AllReviewsPage*>(push(ReviewsRef{7, "Notes", "us", Platform::iphone}));
            Opened opened{page, pageTryAgain(page), {}, {}, u"the reviews"_s};
            if (page != nullptr &&
                QTest::qWaitFor([page] { return page->reviews().size() == AllReviewsPage::kPageSize; },
                                test::kUnhurriedWaitMs)) {
                page->loadMoreButton().click();
            }
            opened.answerAgain = [this] {
                m_web->answerWith(kKeysReviews, [](const test::RecordedRequest& request) {
                    return reviewsFrom(std::stoi(test::queryValue(request, "offset")), AllReviewsPage::kPageSize);
                });
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(page->findChild<QWidget*>(u"allReviewsList"_s), focus);
            };
            return opened;
        }
        case KeyPlace::macSearchIOSApps: {
            // The Mac apps are found; the search of the iPhone and iPad apps that run on the Mac fails.
            m_korvane->appState().setPlatform(Platform::mac);
            m_web->answer(kKeysCatalogApps, test::FakeReply::json(R"({"data":[]})"));
            m_web->answerWith("/search", [failing](const test::RecordedRequest& request) {
                return test::queryValue(request, "entity") == "macSoftware" ? searchFound(1, true) : failing;
            });
            auto* page = qobject_cast<SearchPage*>(showDestination(SidebarItem::search));
            Opened opened{page, pageTryAgain(page), {}, {}, u"the results"_s};
            if (page != nullptr) {
                QTest::keyClicks(page->searchField().lineEdit(), u"notes"_s);
            }
            opened.answerAgain = [this] {
                m_web->answerWith("/search", [](const test::RecordedRequest& request) {
                    return searchFound(test::queryValue(request, "entity") == "macSoftware" ? 1 : 11,
                                       test::queryValue(request, "entity") == "macSoftware");
                });
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->resultsView(), focus);
            };
            return opened;
        }
        case KeyPlace::myAppsUpdateCheck: {
            // Showing the page checks the apps for updates.
            for (std::int64_t id : {101, 102, 103}) {
                OwnedApp owned;
                owned.trackId = id;
                owned.country = "us";
                owned.platformRaw = "mac";
                owned.name = "App " + std::to_string(id);
                owned.sourceRaw = "manual";
                library().insert(owned);
            }
            library().save();
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest&) { return failing; });
            auto* page = qobject_cast<MyAppsPage*>(showDestination(SidebarItem::myApps));
            Opened opened{page, pageTryAgain(page), {}, {}, u"the list of apps"_s};
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->list(), focus);
            };
            return opened;
        }
        case KeyPlace::dealsDetails: {
            // A price drop of the library whose app is known only by its prices; its details fail.
            m_korvane->appState().setCountry("us");
            ITunesApp app = test::appRecord(21, "Sketch", 4.99);
            app.currency = "USD";
            DataStore& dataStore = *m_korvane->services().clients().dataStore;
            dataStore.recordApps({app}, "us");
            app.price = 0.99;
            dataStore.recordApps({app}, "us");
            m_web->answerWith("/lookup", [failing](const test::RecordedRequest&) { return failing; });
            auto* page = qobject_cast<DealsPage*>(showDestination(SidebarItem::deals));
            Opened opened{page, pageTryAgain(page), {}, {}, u"the deals or the toolbar"_s};
            opened.answerAgain = [this] {
                m_web->answerWith("/lookup", lookedUp);
            };
            // Where no deal is left to show, the page's first control.
            opened.landed = [page](const QWidget*, const QWidget& focus) {
                return within(&page->list(), focus) || within(&page->toolbar(), focus);
            };
            return opened;
        }
        case KeyPlace::dealsFullFailure: {
            // The published prices cannot be had, and no deal is recorded: the failure stands in the
            // list's place.
            m_korvane->appState().setCountry("us");
            test::PriceDataHost::serveManifest(*m_priceData, R"({"schema":1,"storefronts":[{"country":"us"}]})");
            test::PriceDataHost::failChanges(*m_priceData, "us", 503);
            PriceSeedService& seeds = m_korvane->services().priceSeed();
            SeedManifest manifest;
            manifest.storefronts.push_back(SeedManifest::Entry{});
            manifest.storefronts.back().country = "us";
            seeds.applyManifest(manifest);
            [[maybe_unused]] const bool refreshed = QCoro::waitFor(seeds.refreshPublishedIfDue("us", false));
            QWidget* page = showDestination(SidebarItem::deals);
            Opened opened{page, pageTryAgain(page), {}, onPage(page), u"a control of the page"_s};
            opened.answerAgain = [this] {
                test::PriceDataHost::serveChanges(*m_priceData, "us",
                                                  R"({"schema":1,"storefronts":[{"country":"us","apps":{}}]})");
            };
            return opened;
        }
        case KeyPlace::addAppsSearch: {
            // Watched already: a Space on its row would take it off the watchlist.
            watch(11);
            m_web->answer("/search", failing);
            QWidget* page = showDestination(SidebarItem::watchlist);
            const QPointer<QWidget> guarded = page;
            const auto addApp = [guarded] {
                return guarded != nullptr ? guarded->findChild<QAbstractButton*>(u"addApp"_s) : nullptr;
            };
            QPointer<QWidget> sheet;
            if (QTest::qWaitFor([&addApp] { return addApp() != nullptr && addApp()->isVisible(); }) &&
                tabTo(mainWindow(), addApp)) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                [[maybe_unused]] const bool opened = QTest::qWaitFor([&sheet] {
                    QWidget* focus = QApplication::focusWidget();
                    sheet = focus != nullptr ? focus->window()->findChild<QWidget*>(u"addAppsSheet"_s) : nullptr;
                    return sheet != nullptr && qobject_cast<QLineEdit*>(focus) != nullptr;
                });
            }
            if (sheet != nullptr) {
                QTest::keyClicks(QApplication::focusWidget(), u"notes"_s);
            }
            Opened opened{sheet, pageTryAgain(sheet), {}, {}, u"the search field"_s};
            opened.answerAgain = [this] {
                m_web->answer("/search", searchFound(11, false));
            };
            opened.landed = [](const QWidget*, const QWidget& focus) {
                return qobject_cast<const QLineEdit*>(&focus) != nullptr;
            };
            return opened;
        }
        default:
            return {};
        }
    }

private slots:

    void initTestCase()
    {
        m_priceData = std::make_unique<test::FakeStore>();
        m_priceDataAddress = std::make_unique<test::ScopedEnv>("KORVANE_PRICE_DATA_URL", m_priceData->baseUrl());
    }

    void cleanupTestCase()
    {
        m_priceDataAddress.reset();
        m_priceData.reset();
    }

    void init()
    {
        m_folders.begin();
        // Publishing no storefront unless the row says otherwise.
        test::PriceDataHost::serveManifest(*m_priceData, R"({"schema":1,"storefronts":[]})");
        m_web = std::make_unique<test::FakeStore>();
        test::PageHarness::useStoreAt(m_web->baseUrl());
        test::skipFirstRunSheets();
    }

    void cleanup()
    {
        m_korvane.reset();
        m_failingReads.reset();
        m_web.reset();
        const std::string leftOpen = m_folders.end();
        QVERIFY2(leftOpen.empty(), leftOpen.c_str());
    }

    void theKeyboardLandsOnTheContentNeverOnARemoval_data()
    {
        QTest::addColumn<KeyPlace>("place");
        QTest::newRow("Compare, three apps, the catalog failing") << KeyPlace::compareCatalog;
        QTest::newRow("app page, the catalog failing") << KeyPlace::appPageCatalog;
        QTest::newRow("app page, the stories failing, then none") << KeyPlace::appPageStories;
        QTest::newRow("app page, the bundles failing, then none") << KeyPlace::appPageBundles;
        QTest::newRow("app page, More by failing, then none") << KeyPlace::appPageMoreBy;
        QTest::newRow("app page, Price by Storefront failing in one") << KeyPlace::priceByStorefront;
        QTest::newRow("app page, Compare Storefronts") << KeyPlace::priceByStorefrontCompare;
        QTest::newRow("Watchlist, the price check failing, a drop first") << KeyPlace::watchlistPriceCheck;
        QTest::newRow("Alerts, the price check failing, Today first") << KeyPlace::alertsPriceCheck;
        QTest::newRow("Charts, the chart stored earlier") << KeyPlace::chartStoredEarlier;
        QTest::newRow("developer page, another storefront failing") << KeyPlace::developerOtherStorefront;
        QTest::newRow("developer page failing, then no apps") << KeyPlace::developerNoApps;
        QTest::newRow("All Reviews, the next page failing") << KeyPlace::moreReviews;
        QTest::newRow("Search on the Mac, the iPhone and iPad apps failing") << KeyPlace::macSearchIOSApps;
        QTest::newRow("My Apps, the update check failing") << KeyPlace::myAppsUpdateCheck;
        QTest::newRow("Deals, the details of an app failing") << KeyPlace::dealsDetails;
        QTest::newRow("Deals, the published prices failing") << KeyPlace::dealsFullFailure;
        QTest::newRow("Add Apps, the search failing") << KeyPlace::addAppsSearch;
        QTest::newRow("Saved Searches, a read failing") << KeyPlace::savedSearchesRead;
        QTest::newRow("History, a read failing") << KeyPlace::historyRead;
        QTest::newRow("Collections, a read failing") << KeyPlace::collectionsRead;
        QTest::newRow("Watchlist, a read failing") << KeyPlace::watchlistRead;
        QTest::newRow("My Apps, a read failing") << KeyPlace::myAppsRead;
        QTest::newRow("Alerts, a read failing") << KeyPlace::alertsRead;
    }

    // Tab to Try Again and Space with the store answering again: once it hides, the keyboard is on
    // what it told about (or a control of the page), with its ring, and a Space or a Delete there takes
    // nothing away.
    void theKeyboardLandsOnTheContentNeverOnARemoval()
    {
        QFETCH(KeyPlace, place);
        const test::ShortStoreWaits shortWaits;
        Opened opened = open(place);
        QVERIFY2(opened.page != nullptr, "the place did not open");
        QWidget& window = *opened.page->window();
        QTRY_VERIFY_WITH_TIMEOUT(opened.control() != nullptr, test::kUnhurriedWaitMs);
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));

        QVERIFY2(tabTo(window, opened.control),
                 qPrintable(u"Tab never reaches Try Again; the keyboard is on "_s + keyboardName()));
        opened.answerAgain();
        const QPointer<QWidget> pressed = QApplication::focusWidget();
        const QPointer<QWidget> controlArea = pressed->parentWidget();
        const std::vector<std::size_t> before = held();
        QTest::keyClick(pressed, Qt::Key_Space);

        QTRY_VERIFY_WITH_TIMEOUT(pressed == nullptr || !pressed->isVisible(), test::kUnhurriedWaitMs);
        // The keyboard may wait while the answer comes in: where it settles counts.
        const auto landed = [&opened, &controlArea, &window] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && focus != &window && opened.landed(controlArea, *focus);
        };
        const bool settled = QTest::qWaitFor(landed, test::kUnhurriedWaitMs);
        QVERIFY2(settled, qPrintable(u"the keyboard is on "_s + keyboardName() + u", not on "_s + opened.where));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!removes(*focus), qPrintable(u"the keyboard is on "_s + keyboardName()));
        // The ring is painted once the list has taken the keyboard, which a busy machine may delay.
        QString ring;
        const bool painted = QTest::qWaitFor(
            [&ring, focus] {
                ring = ringFault(*focus);
                return ring.isEmpty();
            },
            test::kUnhurriedWaitMs);
        QVERIFY2(painted, qPrintable(ring));

        const QString landedOn = keyboardName();
        pressSpaceOn(*focus);
        if (QApplication::focusWidget() == focus) {
            QTest::keyClick(focus, Qt::Key_Delete);
        }
        waitForWrites();
        const std::vector<std::size_t> after = held();
        for (std::size_t kind = 0; kind < before.size(); ++kind) {
            QVERIFY2(after[kind] >= before[kind],
                     qPrintable(u"a Space or a Delete on %1 took something away"_s.arg(landedOn)));
        }
    }

    void theKeyboardGoesOnceToTheSectionActedIn_data()
    {
        QTest::addColumn<KeyPlace>("place");
        QTest::newRow("Compare, Try Again while the purchases load") << KeyPlace::compareCatalog;
        QTest::newRow("app page, Price by Storefront's Try Again") << KeyPlace::priceByStorefront;
        QTest::newRow("app page, Compare Storefronts") << KeyPlace::priceByStorefrontCompare;
    }

    // Tab to the control and Space: from the press until the answers are shown, the keyboard moves
    // once, straight to one control that is in use as it arrives, inside the section the user acted
    // in, and stays there; a screen reader announces nothing on the way.
    void theKeyboardGoesOnceToTheSectionActedIn()
    {
        QFETCH(KeyPlace, place);
        const test::ShortStoreWaits shortWaits;
        Opened opened = open(place);
        QVERIFY2(opened.page != nullptr, "the place did not open");
        QWidget& window = *opened.page->window();
        QTRY_VERIFY_WITH_TIMEOUT(opened.control() != nullptr, test::kUnhurriedWaitMs);
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));
        QVERIFY2(tabTo(window, opened.control),
                 qPrintable(u"Tab never reaches the control; the keyboard is on "_s + keyboardName()));
        opened.answerAgain();
        const QPointer<QWidget> pressed = QApplication::focusWidget();
        const QPointer<QWidget> controlArea = pressed->parentWidget();
        const int scrolled = pageScroll(*opened.page);

        struct Visit
        {
            QPointer<QWidget> widget;
            QString name;
            bool inUse;
        };

        std::vector<Visit> visits;
        QObject listening;
        connect(qApp, &QApplication::focusChanged, &listening, [&visits](QWidget*, QWidget* now) {
            visits.push_back({now, now != nullptr ? test::controlName(*now) : u"nothing"_s,
                              now != nullptr && now->isVisible() && now->isEnabled()});
        });
        QTest::keyClick(pressed, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(pressed == nullptr || !pressed->isVisible(), test::kUnhurriedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(opened.settled(), test::kUnhurriedWaitMs);
        // What the last change left to be done once control is back in the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        listening.disconnect();

        QStringList path;
        for (const Visit& visit : visits) {
            path << visit.name;
        }
        const QString told = u"the keyboard went "_s + (path.isEmpty() ? u"nowhere"_s : path.join(u" → "_s));
        QVERIFY2(visits.size() == 1, qPrintable(told));
        const Visit& landed = visits.front();
        QVERIFY2(landed.inUse, qPrintable(told + u", out of use as it arrived"_s));
        QVERIFY2(landed.widget != nullptr && opened.landed(controlArea, *landed.widget),
                 qPrintable(told + u", not to "_s + opened.where));
        QVERIFY2(QApplication::focusWidget() == landed.widget, qPrintable(u"the keyboard is on "_s + keyboardName()));
        QVERIFY2(!removes(*landed.widget), qPrintable(told));
        QCOMPARE(pageScroll(*opened.page), scrolled);
    }

    void noRemovalTakesTheKeyboardAfterAnother_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("Compare, an app's remove button") << "compare";
        QTest::newRow("Search, a filter's remove button") << "filters";
        QTest::newRow("My Apps, a filter's chip") << "myApps";
    }

    // A remove button pressed from the keyboard goes with what it removed, and the part round it is
    // made anew: the keyboard lands on a control of the page, with its ring, not on the next remove
    // button, where the next Space would remove another.
    void noRemovalTakesTheKeyboardAfterAnother()
    {
        QFETCH(QString, place);
        start();
        QPointer<QWidget> area;
        std::function<QAbstractButton*()> removal;
        std::function<std::size_t()> count;
        // The page's search field, which a Space there would type into.
        QPointer<QWidget> field;
        if (place == u"compare"_s) {
            std::vector<CompareEntry> entries;
            for (std::int64_t id : {101, 102, 103}) {
                m_web->answer(keysCatalogApp(id), catalogAnswer(id));
                entries.push_back({test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us"});
            }
            m_korvane->appState().setCompareSelection(entries);
            area = showDestination(SidebarItem::compare);
            count = [this] {
                return m_korvane->appState().compareSelection().size();
            };
        } else if (place == u"myApps"_s) {
            OwnedApp owned(test::appRecord(101, "App 101", 0.99), Platform::iphone, "us", true, std::nullopt);
            library().insert(owned);
            library().save();
            auto* page = qobject_cast<MyAppsPage*>(showDestination(SidebarItem::myApps));
            QVERIFY(page != nullptr);
            OwnedFilters filters;
            filters.status = OwnedFilters::StatusFilter::notInstalled;
            filters.platform = OwnedFilters::PlatformFilter::iphone;
            page->setFilters(filters);
            area = &page->filterBar();
            field = &page->searchField();
            count = [page] {
                return static_cast<std::size_t>(page->filterBar().chips().size());
            };
        } else {
            m_web->answer("/search", searchFound(1, false));
            auto* page = qobject_cast<SearchPage*>(showDestination(SidebarItem::search));
            QVERIFY(page != nullptr);
            QTest::keyClicks(page->searchField().lineEdit(), u"notes"_s);
            auto* bar = page->findChild<FilterBar*>();
            auto* pipeline = page->findChild<SearchPipeline*>();
            QVERIFY(bar != nullptr && pipeline != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), test::kUnhurriedWaitMs);
            AppFilters filters;
            filters.price = PriceFilter::free;
            filters.maxPrice = 5;
            pipeline->setFilters(filters);
            area = bar;
            field = page->searchField().lineEdit();
            count = [bar] {
                const AppFilters& now = bar->filters();
                return std::size_t(now.price != PriceFilter::any) + std::size_t(now.maxPrice.has_value());
            };
        }
        removal = [area]() -> QAbstractButton* {
            for (auto* button :
                 area != nullptr ? area->findChildren<ClearFieldButton*>() : QList<ClearFieldButton*>()) {
                if (button->isVisible() && button->isEnabled()) {
                    return button;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(removal() != nullptr, test::kUnhurriedWaitMs);
        MainWindow& window = mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));
        QVERIFY2(tabTo(window, removal),
                 qPrintable(u"Tab never reaches a remove button; the keyboard is on "_s + keyboardName()));
        const std::size_t before = count();
        const QPointer<QWidget> pressed = QApplication::focusWidget();
        QStringList visited;
        QObject listening;
        connect(qApp, &QApplication::focusChanged, &listening, [&visited](QWidget*, QWidget* now) {
            visited << (now != nullptr ? test::controlName(*now) : u"nothing"_s);
        });
        QTest::keyClick(pressed, Qt::Key_Space);
        QTRY_COMPARE(count(), before - 1);
        QTRY_VERIFY(pressed == nullptr || !pressed->isVisible());

        QWidget* page = stack().currentPage();
        // A filter's removal leaves the keyboard in the bar of the filters it stood in.
        QWidget* home = place == u"compare"_s ? page : area.data();
        const auto landed = [home, &window] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && focus != &window && home->isAncestorOf(focus);
        };
        QVERIFY2(QTest::qWaitFor(landed, test::kUnhurriedWaitMs),
                 qPrintable(u"the keyboard is on "_s + keyboardName() + u", not on a control of "_s +
                            (home == page ? u"the page"_s : u"the filter bar"_s) + u"; it went through "_s +
                            visited.join(u" → "_s)));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!removes(*focus), qPrintable(u"the keyboard is on "_s + keyboardName()));
        QVERIFY2(field == nullptr || !visited.contains(test::controlName(*field)),
                 qPrintable(u"the keyboard went through the search field: "_s + visited.join(u" → "_s)));
        const QString ring = ringFault(*focus);
        QVERIFY2(ring.isEmpty(), qPrintable(ring));
        pressSpaceOn(*focus);
        QCOMPARE(count(), before - 1);
    }

    // A collection of three apps, the keyboard Tabbed into its entries, on to the second and Delete:
    // that entry goes, the next is current with its ring, and the list keeps the keyboard.
    void aDeleteInACollectionLeavesTheNextEntryCurrent()
    {
        AppCollection collection("Work", "folder");
        {
            Store store = Store::open(AppPaths::storeFile());
            ModelContext& writing = store.mainContext();
            writing.insert(collection);
            for (std::int64_t id : {1, 2, 3}) {
                CollectionEntry entry(test::appRecord(id, "App " + std::to_string(id)), Platform::iphone, "us", "");
                entry.collection = collection.id;
                writing.insert(entry);
            }
            writing.save();
        }
        start();
        QWidget* page = showDestination(SidebarItem::collections);
        QVERIFY(page != nullptr);
        auto* entries = page->findChild<QListView*>(u"collectionEntries"_s);
        QVERIFY(entries != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(entries->isVisible() && entries->model()->rowCount() == 3, test::kUnhurriedWaitMs);
        MainWindow& window = mainWindow();
        for (int presses = 0; presses < 200 && QApplication::focusWidget() != entries; ++presses) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
        }
        QVERIFY2(QApplication::focusWidget() == entries,
                 qPrintable(u"Tab never reaches the entries; the keyboard is on "_s + keyboardName()));
        for (int presses = 0; presses < 2 && entries->currentIndex().row() != 1; ++presses) {
            QTest::keyClick(entries, Qt::Key_Down);
        }
        QCOMPARE(entries->currentIndex().row(), 1);
        const QString next = entries->model()->index(2, 0).data().toString();

        QTest::keyClick(entries, Qt::Key_Delete);

        QTRY_COMPARE_WITH_TIMEOUT(entries->model()->rowCount(), 2, test::kUnhurriedWaitMs);
        QVERIFY2(QApplication::focusWidget() == entries, qPrintable(u"the keyboard is on "_s + keyboardName()));
        QVERIFY2(entries->currentIndex().isValid(), "no entry is current after the Delete");
        QCOMPARE(entries->currentIndex().data().toString(), next);
        const QString ring = ringFault(*entries);
        QVERIFY2(ring.isEmpty(), qPrintable(ring));
    }

    void theSidebarKeepsTheKeyboardAsItsKeysMove_data()
    {
        QTest::addColumn<SidebarItem>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<SidebarItem>("to");
        QTest::newRow("Up from Deals, then Up again")
            << SidebarItem::deals << QList<int>{Qt::Key_Up, Qt::Key_Up} << SidebarItem::charts;
        QTest::newRow("Down from Charts, then Down again")
            << SidebarItem::charts << QList<int>{Qt::Key_Down, Qt::Key_Down} << SidebarItem::deals;
        QTest::newRow("Home") << SidebarItem::watchlist << QList<int>{Qt::Key_Home} << SidebarItem::charts;
        QTest::newRow("End") << SidebarItem::watchlist << QList<int>{Qt::Key_End} << SidebarItem::alerts;
        QTest::newRow("Page Up") << SidebarItem::watchlist << QList<int>{Qt::Key_PageUp} << SidebarItem::charts;
        QTest::newRow("Page Down") << SidebarItem::watchlist << QList<int>{Qt::Key_PageDown} << SidebarItem::alerts;
    }

    // The keyboard Tabbed into the sidebar: each key moves the selection, the page shown follows, and the
    // keyboard stays in the sidebar for the next key, with its ring.
    void theSidebarKeepsTheKeyboardAsItsKeysMove()
    {
        QFETCH(SidebarItem, from);
        QFETCH(QList<int>, keys);
        QFETCH(SidebarItem, to);
        start();
        m_korvane->appState().setSidebarSelection(from);
        MainWindow& window = mainWindow();
        SidebarList& sidebar = window.rootView().sidebar();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));
        for (int presses = 0; presses < 200 && QApplication::focusWidget() != &sidebar; ++presses) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_Tab);
        }
        QVERIFY2(QApplication::focusWidget() == &sidebar,
                 qPrintable(u"Tab never reaches the sidebar; the keyboard is on "_s + keyboardName()));
        for (const int key : keys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // The page shown takes what it takes once the event loop runs.
            QCoreApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() == &sidebar,
                     qPrintable(u"after a key the keyboard is on "_s + keyboardName()));
        }
        QCOMPARE(m_korvane->appState().sidebarSelection(), to);
        const QString ring = ringFault(sidebar);
        QVERIFY2(ring.isEmpty(), qPrintable(ring));
    }

    // Compare with two apps: Tab reaches the second column's name, and Return there opens that app's
    // page in the storefront it was staged in.
    void aCompareColumnOpensFromTheKeyboard()
    {
        start();
        std::vector<CompareEntry> entries;
        for (std::int64_t id : {101, 102}) {
            m_web->answer(keysCatalogApp(id), catalogAnswer(id));
            entries.push_back({test::appRecord(id, "App " + std::to_string(id), 0.99), Platform::iphone, "us"});
        }
        m_korvane->appState().setCompareSelection(entries);
        QWidget* page = showDestination(SidebarItem::compare);
        QVERIFY(page != nullptr);
        MainWindow& window = mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kUnhurriedWaitMs));
        const auto secondTitle = [page]() -> QAbstractButton* {
            const auto titles = page->findChildren<QAbstractButton*>(u"openCompareEntry"_s);
            for (QAbstractButton* title : titles) {
                if (title->text() == u"App 102"_s && title->isVisible()) {
                    return title;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(secondTitle() != nullptr, test::kUnhurriedWaitMs);
        QVERIFY2(tabTo(window, secondTitle),
                 qPrintable(u"Tab never reaches the second column's name; the keyboard is on "_s + keyboardName()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QTRY_COMPARE(stack().path().size(), std::size_t(1));
        const NavigationValue& opened = stack().path().back();
        const auto* listed = std::get_if<ITunesApp>(&opened);
        const auto* elsewhere = std::get_if<StorefrontApp>(&opened);
        QVERIFY2(listed != nullptr || elsewhere != nullptr, "no app page was opened");
        QCOMPARE(listed != nullptr ? listed->trackId : elsewhere->app.trackId, std::int64_t(102));
    }

    // The quick search palette's Try Again is a stop of Tab; once it brought the answer, the keyboard
    // is back in the field.
    void thePalettesTryAgainTakesTheKeyboard()
    {
        m_web->answer("/search", test::FakeReply::withStatus(404));
        start();
        MainWindow& window = mainWindow();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key_K, Qt::ControlModifier);
        auto* palette = qobject_cast<QuickSearchPalette*>(&window.rootView().quickSearchOverlay().palette());
        QVERIFY(palette != nullptr);
        QTRY_VERIFY(palette->field()->hasFocus());
        QTest::keyClicks(palette->field(), u"notes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(palette->failureNote().isVisible(), test::kUnhurriedWaitMs);
        m_web->answerWith("/search", [](const test::RecordedRequest&) {
            return test::FakeReply::json(
                R"({"resultCount":1,"results":[{"trackId":1,"trackName":"Notes","kind":"software","price":0}]})");
        });

        QTest::keyClick(palette->field(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == &palette->failureNote().retryButton(),
                 qPrintable(u"Tab from the field goes to "_s + keyboardName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!palette->failureNote().isVisible() && !palette->results().empty(),
                                 test::kUnhurriedWaitMs);
        QTRY_VERIFY2(QApplication::focusWidget() == palette->field(),
                     qPrintable(u"the keyboard is on "_s + keyboardName()));
    }
};

KORVANE_QTEST_MAIN(TryAgainKeyboardTest)
#include "TryAgainKeyboardTest.moc"
